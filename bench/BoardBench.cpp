#include <benchmark/benchmark.h>

#include <vector>

#include "core/GameState.h"
#include "game/Page_Game.h"

namespace {

constexpr uint64_t kSeed = 2048;
constexpr size_t kPositionCount = 1024;

// Positions from seeded games played with a fixed cycle of moves, restarted when stuck, so
// the set spans openings, crowded middles and nearly full boards.
const std::vector<Page_Game::Board>& positions() {
    static const std::vector<Page_Game::Board> collected = [] {
        std::vector<Page_Game::Board> boards;
        // The flags a move writes, for as long as the game is played.
        GameState gameState;
        Page_Game game;
        game.seedRandom(kSeed);
        game.reset_game();
        void (Page_Game::*const moves[])() = {&Page_Game::toLeft, &Page_Game::toUp,
                                              &Page_Game::toRight, &Page_Game::toBottom};
        for (size_t turn = 0; boards.size() < kPositionCount; ++turn) {
            (game.*moves[turn % 4])();
            boards.push_back(game.board);
            if (game.get_null_count() == 0) {
                game.check_game_over();
                game.reset_game();
            }
        }
        return boards;
    }();
    return collected;
}

// One move on each stored position in turn; the position is copied back before every move.
void BM_Move(benchmark::State& state, void (Page_Game::*move)()) {
    const GameState gameState;
    const std::vector<Page_Game::Board>& boards = positions();
    Page_Game game;
    game.seedRandom(kSeed);
    size_t next = 0;
    for (auto _ : state) {
        game.board = boards[next];
        game.addRandom = false;
        (game.*move)();
        benchmark::DoNotOptimize(game.board);
        next = (next + 1) % boards.size();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(BM_Move, toLeft, &Page_Game::toLeft);
BENCHMARK_CAPTURE(BM_Move, toRight, &Page_Game::toRight);
BENCHMARK_CAPTURE(BM_Move, toUp, &Page_Game::toUp);
BENCHMARK_CAPTURE(BM_Move, toBottom, &Page_Game::toBottom);

}  // namespace
