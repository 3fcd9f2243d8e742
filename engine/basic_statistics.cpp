#include "engine/basic_statistics.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/join.h"
#include "engine/messages.h"
#include "engine/parallel.h"
#include "engine/stage_failure.h"
#include "report/number_text.h"
#include "report/spreadsheet_text.h"

namespace mra {

namespace {

// Below this many multiply-adds the threads cost more than they save.
constexpr double kParallelWork = 2e6;
// The deviations of a block of samples are computed once from whole rows of
// x (which the processor reads fastest) and stored twice, in strips as wide
// as a tile's rows and as a tile's columns, each strip sample after sample:
// a tile then reads its operands as two streams. The threads share a block,
// which stays in the shared cache; a piece passes over it in panels short
// enough for the piece's strips to stay in the core's own cache.
constexpr double kBlockBytes = 1.0 * 1024 * 1024;
constexpr int kRingBlocks = 4;
constexpr double kPanelBytes = 256.0 * 1024;
constexpr int kMinBlock = 128;
constexpr int kMaxBlock = 2048;
// Strips of columns whose sums of deviations and extremes one chain keeps.
constexpr int kMomentStrips = 8;

// The number forms of this section, one per column kind.
// 平均, 分散, 標準偏差, 最小, 最大 of each variable.
constexpr std::string_view kStatisticForm = "#####.###";
constexpr std::string_view kCorrelationForm = "###.#####";
constexpr std::string_view kCovarianceForm = "#####.###";
// Samples whose deviations one piece of work computes.
constexpr int kDeviationRows = 32;
// Bounds of a piece's side, in variables.
constexpr double kMinSide = 24;
constexpr double kMaxSide = 96;

// Doubles starting on a cache line, filled with zeros.
class AlignedBuffer {
 public:
  AlignedBuffer() = default;
  explicit AlignedBuffer(std::size_t count) : storage_(count + 8, 0.0) {
    const auto address = reinterpret_cast<std::uintptr_t>(storage_.data());
    offset_ = ((64 - address % 64) % 64) / sizeof(double);
  }
  double* data() { return storage_.data() + offset_; }
  const double* data() const { return storage_.data() + offset_; }

 private:
  std::vector<double> storage_;
  std::size_t offset_ = 0;
};

// A rectangle of the cross-product matrix with its running sums: the
// variables firstRow+1 .. firstRow+rows against firstColumn+1 ..
// firstColumn+cols (the last ones may lie past n and only pad). Only cells
// with the column at or after the row are kept.
struct Piece {
  int firstRow = 0;
  int rows = 0;
  int firstColumn = 0;
  int cols = 0;
  AlignedBuffer sums;  // rows x cols
};

int RoundUp(int value, int step) { return (value + step - 1) / step * step; }

int RoundedSide(double side, int tile) {
  const int tiles = std::max(1, static_cast<int>(std::lround(side / tile)));
  return tiles * tile;
}

// Pieces of about the same size, several for each thread, so that a thread
// held up by other programs delays the whole by little.
std::vector<Piece> LayOutPieces(int n, std::size_t threads, const kernels::KernelSet& k) {
  const double cells = 0.5 * n * (n + 1.0);
  double side = threads <= 1 ? kMaxSide : std::sqrt(cells / (8.0 * static_cast<double>(threads)));
  side = std::clamp(side, kMinSide, kMaxSide);
  const int rows = RoundedSide(side, k.tileRows);
  const int cols = RoundedSide(side, k.tileCols);
  std::vector<Piece> pieces;
  for (int i0 = 0; i0 < n; i0 += rows) {
    for (int j0 = 0; j0 < n; j0 += cols) {
      if (j0 + cols - 1 < i0) continue;  // wholly below the diagonal
      Piece piece;
      piece.firstRow = i0;
      piece.rows = std::min(rows, RoundUp(n - i0, k.tileRows));
      piece.firstColumn = j0;
      piece.cols = std::min(cols, RoundUp(n - j0, k.tileCols));
      piece.sums = AlignedBuffer(static_cast<std::size_t>(piece.rows) * static_cast<std::size_t>(piece.cols));
      pieces.push_back(std::move(piece));
    }
  }
  return pieces;
}

// One block of samples: the deviations in both kinds of strips, and the
// extremes of each run of kDeviationRows samples.
struct Block {
  AlignedBuffer rowStrips;               // [strip of tileRows variables][sample][tileRows]
  AlignedBuffer colStrips;               // [strip of tileCols variables][sample][tileCols]
  std::vector<double> maximum, minimum;  // [run][variable]
};

// Adds the samples 0..count-1 of the block, in order, to every cell of the piece.
void AccumulatePiece(const Block& block, int size, int count, int panel, const kernels::KernelSet& k, Piece& piece) {
  const auto cols = static_cast<std::size_t>(piece.cols);
  const auto R = static_cast<std::size_t>(k.tileRows);
  const auto C = static_cast<std::size_t>(k.tileCols);
  const auto B = static_cast<std::size_t>(size);
  for (int t0 = 0; t0 < count; t0 += panel) {
    const auto samples = static_cast<std::size_t>(std::min(panel, count - t0));
    const auto t = static_cast<std::size_t>(t0);
    for (int ti = 0; ti < piece.rows; ti += k.tileRows) {
      const int firstRowVar = piece.firstRow + ti;
      const double* dv = block.rowStrips.data() + static_cast<std::size_t>(firstRowVar) * B + t * R;
      for (int tj = 0; tj < piece.cols; tj += k.tileCols) {
        const int firstColVar = piece.firstColumn + tj;
        if (firstColVar + k.tileCols - 1 < firstRowVar) continue;  // wholly below the diagonal
        const double* dw = block.colStrips.data() + static_cast<std::size_t>(firstColVar) * B + t * C;
        double* sums = piece.sums.data() + static_cast<std::size_t>(ti) * cols + static_cast<std::size_t>(tj);
        k.tileSums(dv, R, dw, C, samples, sums, cols);
      }
    }
  }
}

void StoreSums(AnalysisWorkspace& ws, int n, const Piece& piece) {
  const auto cols = static_cast<std::size_t>(piece.cols);
  for (int i = 0; i < piece.rows && piece.firstRow + i < n; ++i) {
    const int v = piece.firstRow + i + 1;
    const double* sums = piece.sums.data() + static_cast<std::size_t>(i) * cols;
    for (int j = 0; j < piece.cols && piece.firstColumn + j < n; ++j) {
      const int w = piece.firstColumn + j + 1;
      if (w >= v) ws.cov(v, w) = sums[j];
    }
  }
}

// The order of the work over the blocks of samples, without a wait for every
// thread at the end of each block (a thread that other programs hold up then
// delays the others only once the ring is used up). A block is filled run by
// run into a free place of the ring; each chain (a piece of tiles or a column
// of moments) takes the blocks one after the other once they are filled; a
// place is free again when every chain has passed its block.
class BlockPipeline {
 public:
  BlockPipeline(int blocks, std::size_t chains, const std::function<std::size_t(int)>& runsOf)
      : blocks_(blocks), chains_(chains), runsOf_(runsOf), passed_(kRingBlocks, 0), filledRuns_(kRingBlocks, 0) {
    waiting_.resize(static_cast<std::size_t>(kRingBlocks));
    for (std::size_t c = 0; c < chains; ++c) waiting_[0].push_back(c);
  }

  // Runs work until every chain has taken every block; called on each thread.
  void Work(const std::function<void(int, std::size_t)>& fill, const std::function<void(std::size_t, int)>& step) {
    std::unique_lock lock(mutex_);
    try {
      for (;;) {
        if (stopped_ || finished_ == chains_ * static_cast<std::size_t>(blocks_)) return;
        // Fill ahead while few filled blocks wait, else work on a chain.
        const bool fillFirst = filled_ <= lowest_ + 1;
        if (!(fillFirst && TakeFill(lock, fill)) && !TakeStep(lock, step) && !TakeFill(lock, fill)) changed_.wait(lock);
      }
    } catch (...) {
      // The other threads stop instead of waiting for work that will not come.
      if (!lock.owns_lock()) lock.lock();
      stopped_ = true;
      changed_.notify_all();
      throw;
    }
  }

 private:
  bool TakeFill(std::unique_lock<std::mutex>& lock, const std::function<void(int, std::size_t)>& fill) {
    if (filling_ >= blocks_ || filling_ >= freed_ + kRingBlocks) return false;
    const int b = filling_;
    const std::size_t run = nextRun_;
    if (++nextRun_ == runsOf_(b)) {
      nextRun_ = 0;
      ++filling_;
    }
    lock.unlock();
    fill(b, run);
    lock.lock();
    std::size_t& done = filledRuns_[static_cast<std::size_t>(b % kRingBlocks)];
    if (++done == runsOf_(b)) {
      // Blocks count as filled in order; a later one may finish first.
      while (filled_ < filling_ && filledRuns_[static_cast<std::size_t>(filled_ % kRingBlocks)] == runsOf_(filled_)) {
        std::vector<std::size_t>& now = waiting_[static_cast<std::size_t>(filled_ % kRingBlocks)];
        for (std::size_t chain : now) ready_.push_back({chain, filled_});
        now.clear();
        ++filled_;
      }
      changed_.notify_all();
    }
    return true;
  }

  bool TakeStep(std::unique_lock<std::mutex>& lock, const std::function<void(std::size_t, int)>& step) {
    if (ready_.empty()) return false;
    const auto [chain, b] = ready_.front();
    ready_.pop_front();
    lock.unlock();
    step(chain, b);
    lock.lock();
    ++finished_;
    const int next = b + 1;
    if (next < blocks_) {
      if (next < filled_) {
        ready_.push_back({chain, next});
      } else {
        waiting_[static_cast<std::size_t>(next % kRingBlocks)].push_back(chain);
      }
    }
    std::size_t& passed = passed_[static_cast<std::size_t>(b % kRingBlocks)];
    if (finished_ == chains_ * static_cast<std::size_t>(blocks_)) {
      changed_.notify_all();  // the end
    } else if (++passed == chains_) {
      passed = 0;
      filledRuns_[static_cast<std::size_t>(b % kRingBlocks)] = 0;
      ++freed_;
      lowest_ = freed_;
      changed_.notify_all();  // a place for a block to fill
    } else if (next < filled_) {
      changed_.notify_one();  // this chain's next step
    }
    return true;
  }

  struct Task {
    std::size_t chain;
    int block;
  };

  const int blocks_;
  const std::size_t chains_;
  const std::function<std::size_t(int)> runsOf_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Task> ready_;
  std::vector<std::vector<std::size_t>> waiting_;  // chains waiting for the block in that place
  std::vector<std::size_t> passed_;                // chains past the block in that place
  std::vector<std::size_t> filledRuns_;            // runs of the block in that place filled
  int filling_ = 0;                                // the block whose runs are handed out
  std::size_t nextRun_ = 0;
  int filled_ = 0;  // blocks filled, in order
  int freed_ = 0;   // blocks every chain has passed, in order
  int lowest_ = 0;  // the lowest block a chain still needs
  std::size_t finished_ = 0;
  bool stopped_ = false;
};

// Step 2 over the samples 2..N: the sums of deviations (kept in mean), the
// extremes, and the sums of products of deviations (kept in cov), each cell
// and column in sample order.
void AccumulateSums(AnalysisWorkspace& ws, int n, int N, const ComputeOptions& options, bool parallel) {
  const kernels::KernelSet& k = *options.kernels;
  const int R = k.tileRows;
  const int C = k.tileCols;
  std::vector<Piece> pieces = LayOutPieces(n, parallel ? options.threads : 1, k);
  std::optional<ThreadTeam> own;
  ThreadTeam& team = TeamFor(options, parallel ? std::max<std::size_t>(options.threads, 1) : 1, own);
  // Strips reach past n to whole tiles; their deviations there are 0.
  const int rowSpan = RoundUp(n, R);
  const int colSpan = RoundUp(n, C);
  const int size =
      std::clamp(static_cast<int>(kBlockBytes / (8.0 * (rowSpan + colSpan))) / kDeviationRows * kDeviationRows,
                 kMinBlock, kMaxBlock);
  int side = 0;
  for (const Piece& piece : pieces) side = std::max(side, piece.rows + piece.cols);
  const int panel = std::clamp(static_cast<int>(kPanelBytes / (8.0 * side)), kMinBlock, size);
  const auto B = static_cast<std::size_t>(size);
  const auto runs = static_cast<std::size_t>(size / kDeviationRows);
  const auto variables = static_cast<std::size_t>(n);
  const int momentPieces = (colSpan / C + kMomentStrips - 1) / kMomentStrips;
  const double* shift = ws.shift.data() + 1;
  const int blocks = (N - 1 + size - 1) / size;
  auto first = [&](int b) { return 2 + b * size; };
  auto count = [&](int b) { return std::min(size, N - first(b) + 1); };

  // A ring of blocks: while the tiles pass over some, the next are filled.
  Block buffers[kRingBlocks];
  for (Block& block : buffers) {
    block.rowStrips = AlignedBuffer(B * static_cast<std::size_t>(rowSpan));
    block.colStrips = AlignedBuffer(B * static_cast<std::size_t>(colSpan));
    block.maximum.resize(runs * variables);
    block.minimum.resize(runs * variables);
  }

  auto fill = [&](int b, std::size_t run) {
    Block& block = buffers[b % kRingBlocks];
    const int from = static_cast<int>(run) * kDeviationRows;
    const int to = std::min(count(b), from + kDeviationRows);
    double* maximum = block.maximum.data() + run * variables;
    double* minimum = block.minimum.data() + run * variables;
    // One sample's deviations, computed once and copied into both kinds of
    // strips; 0 past n.
    std::vector<double> deviations(static_cast<std::size_t>(std::max(rowSpan, colSpan)), 0.0);
    for (int t = from; t < to; ++t) {
      const double* a = ws.x.Row(static_cast<std::size_t>(first(b) + t)) + 1;
      const auto ts = static_cast<std::size_t>(t);
      for (int j = 0; j < n; ++j) deviations[static_cast<std::size_t>(j)] = a[j] - shift[j];
      for (int j0 = 0; j0 < rowSpan; j0 += R) {
        double* d = block.rowStrips.data() + static_cast<std::size_t>(j0) * B + ts * static_cast<std::size_t>(R);
        std::memcpy(d, deviations.data() + j0, static_cast<std::size_t>(R) * sizeof(double));
      }
      for (int j0 = 0; j0 < colSpan; j0 += C) {
        double* d = block.colStrips.data() + static_cast<std::size_t>(j0) * B + ts * static_cast<std::size_t>(C);
        std::memcpy(d, deviations.data() + j0, static_cast<std::size_t>(C) * sizeof(double));
      }
      // The extremes of the run keep the first of equal values, as the
      // plain comparisons over all samples do; so does their merge below.
      if (t == from) {
        for (int j = 0; j < n; ++j) maximum[j] = minimum[j] = a[j];
      } else {
        for (int j = 0; j < n; ++j) {
          maximum[j] = maximum[j] < a[j] ? a[j] : maximum[j];
          minimum[j] = minimum[j] > a[j] ? a[j] : minimum[j];
        }
      }
    }
  };
  // The sums of deviations and the extremes of the variables j0+1 .. j0+C.
  // The sums of deviations and the extremes of the variables from+1 ..
  // from+kMomentStrips*C, strip by strip.
  auto moments = [&](int b, std::size_t piece) {
    const Block& block = buffers[b % kRingBlocks];
    const int from = static_cast<int>(piece) * kMomentStrips * C;
    for (int j0 = from; j0 < std::min(n, from + kMomentStrips * C); j0 += C) {
      const int valid = std::min(C, n - j0);
      double* sums = ws.mean.data() + 1 + j0;
      const double* d = block.colStrips.data() + static_cast<std::size_t>(j0) * B;
      for (int t = 0; t < count(b); ++t, d += C) {
        for (int i = 0; i < valid; ++i) sums[i] = d[i] + sums[i];
      }
      double* maximum = ws.maximum.data() + 1 + j0;
      double* minimum = ws.minimum.data() + 1 + j0;
      const int used = (count(b) + kDeviationRows - 1) / kDeviationRows;
      for (int run = 0; run < used; ++run) {
        const double* runMaximum = block.maximum.data() + static_cast<std::size_t>(run) * variables + j0;
        const double* runMinimum = block.minimum.data() + static_cast<std::size_t>(run) * variables + j0;
        for (int i = 0; i < valid; ++i) {
          maximum[i] = maximum[i] < runMaximum[i] ? runMaximum[i] : maximum[i];
          minimum[i] = minimum[i] > runMinimum[i] ? runMinimum[i] : minimum[i];
        }
      }
    }
  };

  auto runsOf = [&](int b) { return static_cast<std::size_t>((count(b) + kDeviationRows - 1) / kDeviationRows); };
  // Chains 0..pieces-1 are the pieces of tiles, then the columns of moments;
  // each takes the blocks in order, on whichever thread is free.
  const std::size_t tiles = pieces.size();
  const std::size_t chains = tiles + static_cast<std::size_t>(momentPieces);
  auto step = [&](std::size_t chain, int b) {
    if (chain < tiles) {
      AccumulatePiece(buffers[b % kRingBlocks], size, count(b), panel, k, pieces[chain]);
    } else {
      moments(b, chain - tiles);
    }
  };
  BlockPipeline pipeline(blocks, chains, runsOf);
  team.Run(team.Size(), [&](std::size_t) { pipeline.Work(fill, step); });
  team.Run(pieces.size(), [&](std::size_t i) { StoreSums(ws, n, pieces[i]); });
}

// Matrices with fewer cells are put into words on the calling thread; a piece
// of work holds about kCellsPerPiece cells.
constexpr double kParallelCells = 20000;
constexpr int kCellsPerPiece = 8192;

bool Finite(double value) { return std::isfinite(value); }

}  // namespace

void ComputeBasicStatistics(AnalysisWorkspace& ws, std::int16_t sampleCount, const ComputeOptions& options) {
  const int n = ws.modelVarCount;
  const int N = sampleCount;
  if (N < 2) throw StageFailure(TooFewSamplesMessage(N));

  for (int v = 1; v <= n; ++v) {
    ws.shift[v] = ws.x(1, v);
    ws.mean[v] = 0;
    ws.maximum[v] = ws.x(1, v);
    ws.minimum[v] = ws.x(1, v);
  }

  const double work = 0.5 * n * (n + 1.0) * (N - 1);
  AccumulateSums(ws, n, N, options, work >= kParallelWork);

  const double count = N;
  const double degrees = N - 1;
  for (int v = 1; v <= n; ++v) ws.mean[v] = ws.mean[v] / count + ws.shift[v];

  // Row by row, each row of the upper triangle on its own, then the lower
  // triangle copied row by row: independent, so the rows are shared among
  // threads for a large model.
  const std::size_t threads = 0.5 * n * (n + 1.0) < kParallelCells ? 1 : options.threads;
  std::optional<ThreadTeam> own;
  ThreadTeam& team = TeamFor(options, threads, own);
  const std::size_t pieces = std::min<std::size_t>(static_cast<std::size_t>(n), team.Size() * 4);
  auto rows = [&](auto&& row) {
    // Pieces of rows of about the same number of cells (row v has n - v + 1).
    team.Run(pieces, [&](std::size_t piece) {
      const double total = 0.5 * n * (n + 1.0);
      auto startOf = [&](std::size_t k) {
        const double before = total * static_cast<double>(k) / static_cast<double>(pieces);
        // the first row v with v - 1 rows above it holding at least `before` cells
        const double m = n + 0.5 - std::sqrt((n + 0.5) * (n + 0.5) - 2 * before);
        return std::clamp(static_cast<int>(std::ceil(m)) + 1, 1, n + 1);
      };
      const int last = piece + 1 == pieces ? n + 1 : startOf(piece + 1);
      for (int v = startOf(piece); v < last; ++v) row(v);
    });
  };
  rows([&](int v) {
    const double e = ws.shift[v] - ws.mean[v];
    for (int w = v; w <= n; ++w) {
      const double q = (ws.shift[w] - ws.mean[w]) * e;
      ws.cov(v, w) = (ws.cov(v, w) - count * q) / degrees;
    }
    ws.variance[v] = ws.cov(v, v);
    ws.stdDev[v] = std::sqrt(ws.variance[v]);
  });
  rows([&](int v) {
    for (int w = v; w <= n; ++w) ws.corr(v, w) = ws.cov(v, w) / (ws.stdDev[w] * ws.stdDev[v]);
  });
  team.Run(pieces, [&](std::size_t piece) {
    for (int w = static_cast<int>(piece) + 1; w <= n; w += static_cast<int>(pieces)) {
      for (int v = 1; v < w; ++v) {
        ws.cov(w, v) = ws.cov(v, w);
        ws.corr(w, v) = ws.corr(v, w);
      }
    }
  });
}

void CheckBasicStatistics(const AnalysisWorkspace& ws) {
  const int n = ws.modelVarCount;
  for (int v = 1; v <= n; ++v) {
    const char* role = v == 1 ? "外的基準 " : "説明変数 ";
    if (!Finite(ws.mean[v]) || !Finite(ws.variance[v])) {
      throw StageFailure(
          Join(role, VariableText(ws, v),
               " の平均または分散が数値の範囲を超えたため、分析できません。値の大きさを確認してください。"));
    }
    if (ws.variance[v] <= 0) {
      const char* cause = ws.minimum[v] == ws.maximum[v] ? "の値がすべて等しく、分散が 0 "
                                                         : "の値の違いが小さすぎて、計算した分散が 0 以下";
      throw StageFailure(Join(role, VariableText(ws, v), " ", cause,
                              "のため、相関係数を求められません。この変数を外して分析してください。"));
    }
  }
  for (int v = 1; v <= n; ++v) {
    for (int w = 1; w <= v; ++w) {
      // A product of standard deviations that overflows or underflows would
      // turn a correlation into 0 or infinity.
      const double scale = ws.stdDev[w] * ws.stdDev[v];
      if (!Finite(ws.cov(v, w)) || !Finite(ws.corr(v, w)) || !Finite(scale) || scale == 0) {
        throw StageFailure(
            Join("変数 ", VariableText(ws, v), " と ", VariableText(ws, w),
                 " の共分散または相関係数が数値の範囲を超えたため、分析できません。値の大きさを確認してください。"));
      }
    }
  }
}

void WriteBasicStatistics(const AnalysisWorkspace& ws, std::int16_t sampleCount, ReportFile& report,
                          const ComputeOptions& options) {
  const int n = ws.modelVarCount;
  report.PutLine("重回帰分析（単純版）　分析結果");
  report.PutBlankLine();
  report.PutLine("【基本統計量】");
  report.PutBlankLine();
  report.PutLine(Join("サンプル数,", LeadingBlankText(sampleCount)));
  report.PutBlankLine();
  report.PutLine("変数,変数名,平均,分散,標準偏差,最小,最大");
  for (int v = 1; v <= n; ++v) {
    report.PutText(Join("x(", LeadingBlankText(v), ")", ",", SpreadsheetSafeText(ws.modelNames[v]), ","));
    report.PutText(Join(PatternText(ws.mean[v], kStatisticForm), ","));
    report.PutText(Join(PatternText(ws.variance[v], kStatisticForm), ","));
    report.PutText(Join(PatternText(ws.stdDev[v], kStatisticForm), ","));
    report.PutText(Join(PatternText(ws.minimum[v], kStatisticForm), ","));
    report.PutLine(PatternText(ws.maximum[v], kStatisticForm));
  }

  // The rows of a large matrix are put into words on several threads, a
  // batch at a time so that little text waits, and written in order.
  const std::size_t threads = 0.5 * n * (n + 1.0) < kParallelCells ? 1 : options.threads;
  std::optional<ThreadTeam> own;
  ThreadTeam& team = TeamFor(options, threads, own);
  auto writeMatrix = [&](const char* title, const Matrix& m, std::string_view pattern) {
    report.PutBlankLine();
    report.PutLine(title);
    report.PutBlankLine();
    report.PutText("var");
    for (int w = 1; w <= n; ++w) report.PutText(Join(",x(", LeadingBlankText(w), ")"));
    report.PutBlankLine();
    std::vector<int> starts;  // of the pieces of one batch, then its end
    std::vector<std::string> lines;
    for (int v = 1; v <= n;) {
      starts.clear();
      const int batchStart = v;
      while (v <= n && starts.size() < team.Size() * 2) {
        starts.push_back(v);
        for (int cells = 0; v <= n && cells < kCellsPerPiece; ++v) cells += v;
      }
      starts.push_back(v);
      lines.assign(static_cast<std::size_t>(v - batchStart), std::string());
      team.Run(starts.size() - 1, [&](std::size_t piece) {
        for (int row = starts[piece]; row < starts[piece + 1]; ++row) {
          std::string& line = lines[static_cast<std::size_t>(row - batchStart)];
          line = Join("x(", LeadingBlankText(row), ")");
          for (int w = 1; w <= row; ++w) line += Join(",", PatternText(m(row, w), pattern));
        }
      });
      for (const std::string& line : lines) report.PutLine(line);
    }
  };
  writeMatrix("相関係数行列", ws.corr, kCorrelationForm);
  writeMatrix("共分散行列", ws.cov, kCovarianceForm);
}

}  // namespace mra
