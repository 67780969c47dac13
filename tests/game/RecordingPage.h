#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/GameConst.h"
#include "core/GameMain.h"
#include "game/Page_Game.h"

/// A game page whose presentation hooks write down what they saw, and whose random draws can
/// be scripted: queued draws are used first, then the page's own generator.
class RecordingPage : public Page_Game {
public:
    /// Every hook call and random draw, in order, with the state the hook saw.
    std::vector<std::string> calls;
    /// Values handed to checkScoreEnd, in order.
    std::vector<int> scoreEndValues;
    /// Draws returned before the real generator is used.
    std::deque<int> scriptedDraws;
    /// Extra action run inside checkScoreEnd, as the page's end test would.
    std::function<void(int)> onScoreEnd;

    /// Number of random draws taken so far.
    int drawCount() const { return m_draws; }

protected:
    int drawRandom() override {
        ++m_draws;
        calls.push_back("draw");
        if (scriptedDraws.empty()) {
            return Page_Game::drawRandom();
        }
        const int value = scriptedDraws.front();
        scriptedDraws.pop_front();
        return value;
    }

    void popCell(int row, int column) override {
        m_poppedRow = row;
        m_poppedColumn = column;
        calls.push_back("popCell " + std::to_string(row) + "," + std::to_string(column));
    }
    void checkTask(int m) override { calls.push_back(mergeEntry("checkTask", m)); }
    void checkGradeTalk(int m) override { calls.push_back(mergeEntry("checkGradeTalk", m)); }
    void checkScoreEnd(int m) override {
        calls.push_back(mergeEntry("checkScoreEnd", m));
        scoreEndValues.push_back(m);
        if (onScoreEnd) {
            onScoreEnd(m);
        }
    }
    void refreshDisplay() override { calls.push_back("refreshDisplay"); }
    // Records the new-game state that is already in place when the banner is hidden.
    void hideWinAndTalk() override {
        calls.push_back("hideWinAndTalk passed=" + std::to_string(GameConst::Passed()) +
                        " over=" + std::to_string(GameMain::if_game_over()) + " score=" +
                        std::to_string(score) + " addRandom=" + std::to_string(addRandom));
    }
    void chooseTasks() override { calls.push_back("chooseTasks"); }
    void startTalk() override { calls.push_back("startTalk"); }

private:
    // The merge hooks record the value, the score and the popped cell as they see them.
    std::string mergeEntry(const char* hook, int m) const {
        return std::string(hook) + " m=" + std::to_string(m) + " score=" + std::to_string(score) +
               " cell=" + std::to_string(board[m_poppedRow][m_poppedColumn]);
    }

    int m_draws = 0;
    int m_poppedRow = 0;
    int m_poppedColumn = 0;
};
