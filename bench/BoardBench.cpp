#include <benchmark/benchmark.h>

#include <vector>

#include "engine/base/Random.h"
#include "game/BoardModel.h"

namespace {

constexpr uint64_t kSeed = 2048;
constexpr size_t kPositionCount = 1024;

using Direction = BoardModel::Direction;

BoardModel::Draw drawFrom(engine::Random& random) {
    return [&random] { return random.nextInt(); };
}

// Positions from seeded games played with a fixed cycle of moves, restarted when stuck, so
// the set spans openings, crowded middles and nearly full boards.
const std::vector<BoardModel::Board>& positions() {
    static const std::vector<BoardModel::Board> collected = [] {
        std::vector<BoardModel::Board> boards;
        engine::Random random(kSeed);
        const BoardModel::Draw draw = drawFrom(random);
        BoardModel game;
        game.startGame(draw);
        const Direction cycle[] = {Direction::left, Direction::up, Direction::right,
                                   Direction::down};
        for (size_t turn = 0; boards.size() < kPositionCount; ++turn) {
            game.move(cycle[turn % 4], draw);
            boards.push_back(game.board());
            if (game.emptyCount() == 0) {
                game.startGame(draw);
            }
        }
        return boards;
    }();
    return collected;
}

// One move on each stored position in turn, new tile and loss test included; the position
// is copied back before every move.
void BM_Move(benchmark::State& state, Direction direction) {
    const std::vector<BoardModel::Board>& boards = positions();
    engine::Random random(kSeed);
    const BoardModel::Draw draw = drawFrom(random);
    size_t next = 0;
    for (auto _ : state) {
        BoardModel game(boards[next]);
        benchmark::DoNotOptimize(game.move(direction, draw));
        benchmark::DoNotOptimize(game.board());
        next = (next + 1) % boards.size();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(BM_Move, toLeft, Direction::left);
BENCHMARK_CAPTURE(BM_Move, toRight, Direction::right);
BENCHMARK_CAPTURE(BM_Move, toUp, Direction::up);
BENCHMARK_CAPTURE(BM_Move, toBottom, Direction::down);

}  // namespace
