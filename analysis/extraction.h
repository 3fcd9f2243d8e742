#pragma once
// Building the workspace of one run from the DataSet and its roles.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "analysis/incomplete_samples.h"
#include "analysis/run_cancelled.h"
#include "analysis/workspace.h"
#include "engine/parallel.h"
#include "input/data_set.h"
#include "input/loader.h"
#include "input/work_control.h"

namespace mra {

// The size of the pieces in which a run reads the data file.
inline constexpr std::size_t kExtractionReadPiece = std::size_t{4} << 20;

// Raises StageFailure, telling the user to open the file again, when the last
// load of the data set did not complete (it has no fingerprint).
void CheckLoadCompleted(const DataSet& data);

// Counts the model variables, collects their names and reads the data rows
// from the data file once: x(s, 1) from the dependent variable, x(s, 2..n)
// from the explanatory ones in data-file order, sampleNames(s) from the
// identifier. The file is read in pieces converted as they arrive, and its
// fingerprint computed on the way must equal the loaded one. Raises
// StageFailure with a message for the user when the last load did not
// complete, the file cannot be read, differs in any byte from what was
// loaded (a file with fewer rows is told so), or a dependent or explanatory
// field is not a number (naming the data row, the file line, the variable and
// the text); a changed file is always told as changed. Rows are converted on
// several threads; the result is the same.
void ExtractModelData(const DataSet& data, AnalysisWorkspace& ws);

// The samples an extraction put into x: rows 1..count. With
// IncompleteSamples::Exclude, a row whose dependent or explanatory field is
// empty, missing or not a number is left out, and the rows after it move up.
struct ExtractedSamples {
  int count = 0;
  std::vector<int> dataRows;             // 0..count: the data row each sample came from
  std::vector<ExcludedSample> excluded;  // in data-file order
};

// The same, checking `control` before each piece of the file and giving the
// share of rows read as its progress; raises RunCancelled on a stop. With a
// `team`, the rows are converted on its threads instead of on a team of its own.
// A value out of range and a line too long are refused whatever `incomplete` says.
ExtractedSamples ExtractModelData(const DataSet& data, AnalysisWorkspace& ws, WorkControl& control,
                                  ThreadTeam* team = nullptr, IncompleteSamples incomplete = IncompleteSamples::Refuse);

// The extraction fed by the load itself (DataFileStream::ReadRows), so that
// the file is read once: made after the head was loaded and the roles set,
// it converts each batch of rows as the load reads it, on `team`'s threads,
// into a workspace sized for as many rows as the file may hold; Finish then
// keeps the rows the load counted. Nothing is compared afterwards: these
// are the bytes the load read.
class ExtractionDuringLoad final : public RowBatchSink {
 public:
  ExtractionDuringLoad(const DataSet& data, AnalysisWorkspace& ws, std::uint64_t fileSize, ThreadTeam* team,
                       IncompleteSamples incomplete);
  ~ExtractionDuringLoad() override;
  ExtractionDuringLoad(const ExtractionDuringLoad&) = delete;
  ExtractionDuringLoad& operator=(const ExtractionDuringLoad&) = delete;

  void TakeRows(int first, const std::vector<std::string_view>& lines, TextEncoding encoding) override;
  // After a complete load of N rows: the samples, as ExtractModelData gives
  // them; raises StageFailure for the first bad value.
  ExtractedSamples Finish(int N);

 private:
  struct State;
  AnalysisWorkspace& ws_;
  IncompleteSamples incomplete_;
  std::unique_ptr<State> state_;
};

}  // namespace mra
