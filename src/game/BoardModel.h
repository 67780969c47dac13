#pragma once

#include <array>
#include <functional>
#include <optional>

/// The puzzle's rules on a 4 x 4 board of tile values: the four slide moves with their merges
/// and points, the new tile after a move that changed the board, the lost-game test and the
/// opening position. It holds the position and nothing else: it draws nothing, plays nothing,
/// writes no shared flag and has no random source of its own (the caller hands it the draws),
/// so a move is a plain function of the position and the draws, and what it did comes back as
/// a value for the caller to show.
class BoardModel {
public:
    /// Board side length.
    static constexpr int kSide = 4;
    static constexpr int kCellCount = kSide * kSide;
    /// Rows of tile values, indexed [row][column]; row 0 is the top, column 0 the left; 0 is empty.
    using Board = std::array<std::array<int, kSide>, kSide>;
    /// One random draw: a non-negative integer below 2^31 - 1.
    using Draw = std::function<int()>;

    /// The edge the tiles slide toward.
    enum class Direction { left, right, up, down };

    struct Cell {
        int row = 0;
        int column = 0;
        bool operator==(const Cell&) const = default;
    };

    /// One tile of a move, in the order the move handles them: line by line, and within a line
    /// from the leading edge.
    struct Step {
        Cell from;
        Cell to;
        /// The value the tile at `to` has after this step: the slid tile's own, or the merged one.
        int value = 0;
        /// The tile joined an equal one at `to`, which now holds twice the value.
        bool merged = false;
        bool operator==(const Step&) const = default;
    };

    /// The steps of one move, held in place: a move of 4 lines moves at most 3 tiles in each.
    class Steps {
    public:
        static constexpr int kCapacity = kSide * (kSide - 1);

        void push_back(const Step& step) { m_steps[m_count++] = step; }
        const Step* begin() const { return m_steps.data(); }
        const Step* end() const { return m_steps.data() + m_count; }
        int size() const { return m_count; }
        bool empty() const { return m_count == 0; }
        const Step& operator[](int index) const { return m_steps[index]; }

    private:
        std::array<Step, kCapacity> m_steps{};
        int m_count = 0;
    };

    /// A new tile and the cell it went to.
    struct NewTile {
        Cell cell;
        int value = 0;
        bool operator==(const NewTile&) const = default;
    };

    /// What a move did.
    struct MoveResult {
        /// Every tile that moved or merged; tiles that stayed put are not listed.
        Steps steps;
        /// The sum of the merged values.
        int points = 0;
        /// The new tile, when the move changed the board and left room for one.
        std::optional<NewTile> newTile;
        /// The board is full with no equal neighbours left.
        bool lost = false;

        /// The steps that merged, in order.
        Steps merges() const;
    };

    BoardModel() = default;
    explicit BoardModel(const Board& board, bool tileDue = false)
        : m_board(board), m_tileDue(tileDue) {}

    const Board& board() const { return m_board; }
    /// A tile has moved or merged since the last new tile; only then is a new tile placed.
    bool tileDue() const { return m_tileDue; }

    /// Slides toward `direction`, then places the new tile from `draw` and tests for a loss.
    MoveResult move(Direction direction, const Draw& draw);
    /// The slide alone: the steps and points, without the new tile (for a caller that shows
    /// the merges before the new tile is drawn).
    MoveResult slide(Direction direction);
    /// Places a 2 (two times in three) or a 4 on the n-th empty cell in index order (row * 4 +
    /// column), n being the first draw modulo the empty cells, if a tile is due and there is
    /// room; the second draw decides the value (4 when it is a multiple of 3).
    std::optional<NewTile> placeNewTile(const Draw& draw);
    /// A fresh game: an empty board, a 2 on the cell of the first draw modulo 16, and a second
    /// tile as after a move.
    void startGame(const Draw& draw);

    /// Number of empty cells.
    int emptyCount() const;
    /// Some two neighbours in a row or a column hold equal values (empty cells included).
    bool hasEqualNeighbours() const;
    /// Full, and no two neighbours are equal: no move can change the board.
    bool lost() const;

private:
    struct LineWalk;
    static const LineWalk& walkOf(Direction direction);

    int& cellAt(const LineWalk& walk, int line, int step);
    void slideLine(const LineWalk& walk, int line, MoveResult& result);
    /// `draw` reduced below `bound`; a negative draw still gives a cell on the board.
    static int drawBelow(const Draw& draw, int bound);

    Board m_board{};
    bool m_tileDue = false;
};
