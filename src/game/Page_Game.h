#pragma once

#include <array>
#include <cstdint>

#include "engine/base/Random.h"

/// The game page. For now it holds the puzzle itself: the 4 x 4 board, the four slide moves
/// with their merges and scoring, new tiles, the lost-game test and the board part of a new
/// game. The model draws nothing; what it needs from the rest of the page goes through the
/// protected hooks below.
class Page_Game {
public:
    /// Board side length.
    static constexpr int kSide = 4;
    /// Rows of tile values, indexed [row][column]; row 0 is the top, column 0 the left; 0 is empty.
    using Board = std::array<std::array<int, kSide>, kSide>;

    Page_Game() = default;
    virtual ~Page_Game() = default;

    /// Tile values of the current position.
    Board board{};
    /// Points of the current game.
    int score = 0;
    /// A tile has moved or merged since the last new tile; only then is a new tile placed.
    bool addRandom = false;
    /// Largest tile value produced by a merge in the current game.
    int curMaxGrade = 0;
    /// ID of the last random talk line.
    int lastTalkId = 0;

    /// Slides every tile to the left edge, merging equal pairs, then places a new tile.
    void toLeft();
    /// Slides every tile to the right edge, merging equal pairs, then places a new tile.
    void toRight();
    /// Slides every tile to the top edge, merging equal pairs, then places a new tile.
    void toUp();
    /// Slides every tile to the bottom edge, merging equal pairs, then places a new tile.
    void toBottom();

    /// Places a 2 (two times in three) or a 4 on a random empty cell, if a tile has moved.
    void add_rand_num();
    /// Number of empty cells.
    int get_null_count() const;
    /// Sets GameMain::if_game_over when no two neighbours are equal, clears it otherwise.
    void check_game_over();
    /// Starts a new game: score and flags cleared, two tiles on an empty board.
    void reset_game();

    /// Makes the tile draws repeatable.
    void seedRandom(uint64_t seed);

protected:
    /// One non-negative random integer below 2^31 - 1; every draw of the board goes through it.
    virtual int drawRandom();

    // ---- seam to the page's presentation, tasks and talk -----------------------------------
    // The model calls these at fixed points and in a fixed order; the page overrides them.
    // They are empty here, and the board, the score and the flags come out the same whether
    // they do anything or not.

    /// Merge hook: a tile of value m is being made (score not yet raised). Task progress.
    virtual void checkTask(int m) { (void)m; }
    /// Merge hook right after checkTask (score not yet raised). Fixed talk lines.
    virtual void checkGradeTalk(int m) { (void)m; }
    /// Merge hook once the score and the merged cell hold the result. Banner and game end.
    virtual void checkScoreEnd(int m) { (void)m; }
    /// Pops the image of the cell a merge goes into; called before the merge hooks.
    virtual void popCell(int row, int column) {
        (void)row;
        (void)column;
    }
    /// Redraws every cell and the score.
    virtual void refreshDisplay() {}
    /// Hides the win banner and the talk bubble.
    virtual void hideWinAndTalk() {}
    /// Draws the tasks of a new game.
    virtual void chooseTasks() {}
    /// Starts the talk timer of a new game.
    virtual void startTalk() {}

private:
    struct LineWalk;

    int& cellAt(const LineWalk& walk, int line, int step);
    void slide(const LineWalk& walk);
    void slideLine(const LineWalk& walk, int line);
    void merge(const LineWalk& walk, int line, int target, int source);
    /// A draw reduced below bound: the random choices of the board are taken modulo a count.
    int drawBelow(int bound);

    engine::Random m_random;
};
