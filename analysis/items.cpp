/*
 * Finds the category columns whose indicators are all explanatory variables and adds their figures
 * to a finished run's summary. AddItems drives it: names and roles give candidates, the data file
 * is read again for the candidates' texts, the texts are checked against the workspace's 0/1
 * columns, and only items that agree get figures. Columns, model variables, samples and data rows
 * count from 1 with slot 0 unused, while texts and matrices count from 0, hence the many shifts by
 * one. The summary's coefficients and prediction names must be filled in beforehand.
 */
#include "analysis/items.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "input/csv_split.h"
#include "input/fingerprint.h"
#include "input/text_lines.h"
#include "platform/files.h"

namespace mra {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::string_view kNotFinite = "数値の範囲を超えたため求められません";
constexpr std::string_view kSingular = "項の間に完全な関係があるため求められません";

// Lets the calculations below run on through NaN and infinity: a result that is not finite becomes
// a missing figure with its reason here, at the end.
Figure Checked(double v, std::string_view why = kNotFinite) {
  return std::isfinite(v) ? Figure::Of(v) : Figure::Missing(why);
}

// The logarithm of the determinant of a symmetric positive semi-definite
// matrix; −inf when it is singular.
double LogDeterminant(const Eigen::MatrixXd& m) {
  // An empty matrix has determinant 1. This happens when one item's indicators are all the
  // explanatory variables, so that nothing is left for the rest.
  if (m.rows() == 0) return 0;
  const Eigen::FullPivLU<Eigen::MatrixXd> lu(m);
  const Eigen::MatrixXd& lower = lu.matrixLU();
  double sum = 0;
  // The diagonal of matrixLU() is that of the upper factor, as the lower one has an implied unit
  // diagonal. Row and column exchanges change only the determinant's sign, which fabs drops; a
  // zero pivot gives −inf.
  for (Eigen::Index i = 0; i < m.rows(); ++i) sum += std::log(std::fabs(lower(i, i)));
  return sum;
}

}  // namespace

std::vector<ItemColumns> ItemsByName(const std::vector<std::string>& names, const std::vector<VarRole>& roles) {
  std::vector<ItemColumns> items;
  const std::size_t a = std::min(names.size(), roles.size());
  for (std::size_t c = 1; c < a; ++c) {
    if (roles[c] == VarRole::Explanatory || roles[c] == VarRole::Dependent) continue;
    const std::string prefix = names[c] + "=";
    ItemColumns item{names[c], static_cast<int>(c), {}, {}};
    bool whole = true;
    for (std::size_t i = 1; i < a; ++i) {
      // A name that ends at the "=" has no category and is passed over.
      if (names[i].size() <= prefix.size() || names[i].compare(0, prefix.size(), prefix) != 0) continue;
      if (roles[i] != VarRole::Explanatory) {
        // One column so named with another role rules out the whole candidate, since its category
        // would otherwise be mistaken for a reference.
        whole = false;
        break;
      }
      item.indicatorColumns.push_back(static_cast<int>(i));
      item.categories.push_back(names[i].substr(prefix.size()));
    }
    if (whole && !item.indicatorColumns.empty()) items.push_back(std::move(item));
  }
  return items;
}

std::vector<RecognisedItem> RecogniseItems(const std::vector<ItemColumns>& candidates,
                                           const std::vector<std::vector<std::string>>& texts,
                                           const AnalysisWorkspace& ws, int sampleCount) {
  std::vector<RecognisedItem> items;
  for (std::size_t c = 0; c < candidates.size() && c < texts.size(); ++c) {
    const ItemColumns& columns = candidates[c];
    const std::vector<std::string>& text = texts[c];
    // Texts that do not cover exactly the run's samples cannot be compared one by one.
    if (static_cast<int>(text.size()) != sampleCount) continue;
    RecognisedItem item;
    item.columns = columns;
    // The indicators' model variables, found by name (names are unique among
    // an item's indicators, the import's names).
    bool found = true;
    for (std::size_t k = 0; k < columns.categories.size(); ++k) {
      const std::string name = columns.name + "=" + columns.categories[k];
      int model = 0;
      // Model variable 1 is the dependent variable, so the search starts at 2, and 0 can stand for
      // not found.
      for (int j = 2; j <= ws.modelVarCount; ++j) {
        if (ws.modelNames[static_cast<std::size_t>(j)] == name) model = j;
      }
      if (model == 0) found = false;
      item.modelIndexes.push_back(model);
    }
    if (!found) continue;
    item.counts.assign(columns.categories.size(), 0);
    bool agrees = true;
    bool referenceSeen = false;
    for (int s = 1; s <= sampleCount && agrees; ++s) {
      const std::string& t = text[static_cast<std::size_t>(s - 1)];
      // One past the last category means that the sample's text belongs to no indicator.
      std::size_t in = columns.categories.size();
      for (std::size_t k = 0; k < columns.categories.size(); ++k) {
        const double v = ws.x(static_cast<std::size_t>(s), static_cast<std::size_t>(item.modelIndexes[k]));
        const bool its = t == columns.categories[k];
        if (its) in = k;
        // The comparison is exact: an indicator holding anything but 1 and 0, or NaN, rejects the
        // item.
        if (v != (its ? 1.0 : 0.0)) agrees = false;
      }
      if (!agrees) break;
      // With indicators for B and C, the texts B, A, C, A give counts 1 and 1 and the reference A
      // with 2 samples. A further text D would be a second category without an indicator and
      // reject the item.
      if (in < columns.categories.size()) {
        ++item.counts[in];
      } else if (!referenceSeen) {
        referenceSeen = true;
        item.reference = t;
        item.referenceCount = 1;
      } else if (t == item.reference) {
        ++item.referenceCount;
      } else {
        agrees = false;
      }
    }
    // Without a sample in the reference the indicators would add up to 1 in every sample, and
    // there would be no reference to name.
    if (agrees && referenceSeen) items.push_back(std::move(item));
  }
  return items;
}

std::vector<std::vector<std::string>> ReadColumnTexts(const DataSet& data, const std::vector<int>& columns,
                                                      const std::vector<int>& dataRows) {
  std::string bytes;
  if (!data.m_fingerprint || !platform::ReadWholeFile(data.m_dataFile, bytes)) return {};
  FingerprintHasher hasher;
  hasher.Update(bytes);
  // Row numbers mean something only in the very bytes that were loaded, so a changed file gives no
  // texts.
  if (hasher.Finish() != *data.m_fingerprint) return {};
  const std::size_t N = dataRows.empty() ? 0 : dataRows.size() - 1;
  std::vector<std::vector<std::string>> texts(columns.size(), std::vector<std::string>(N));
  try {
    // The data row of each sample, in order: samples keep the rows' order.
    LineCursor cursor(bytes, data.m_encoding);
    std::string_view line;
    std::string scratch;
    // Passes over the lines before the data rows; row 1 is the line after them.
    for (int k = 0; k < data.m_varCount + 2; ++k) {
      if (!cursor.Next(line, scratch)) return {};
    }
    FieldList fields;
    std::size_t sample = 1;
    for (int row = 1; sample <= N && cursor.Next(line, scratch); ++row) {
      // One forward pass suffices because dataRows ascends: for rows 2 and 5, row 2 fills sample
      // 1, rows 3 and 4 are skipped and row 5 fills sample 2. A row number out of order would
      // never match, and the result would be empty.
      if (dataRows[sample] != row) continue;
      SplitCsvLine(line, fields);
      for (std::size_t c = 0; c < columns.size(); ++c) {
        const auto field = static_cast<std::size_t>(columns[c]);
        // A line with too few fields leaves the text empty.
        if (field <= fields.size()) texts[c][sample - 1] = fields[field - 1];
      }
      ++sample;
    }
    if (sample <= N) return {};
  } catch (const std::exception&) {
    return {};
  }
  return texts;
}

void AddItemFigures(const AnalysisWorkspace& ws, int sampleCount, const std::vector<RecognisedItem>& items,
                    RunSummary& summary) {
  const int N = sampleCount;
  const int p = ws.explCount;
  // Coefficients by model variable.
  std::vector<double> b(static_cast<std::size_t>(ws.modelVarCount) + 1, 0.0);
  for (const CoefficientFigures& row : summary.coefficients) {
    // A missing coefficient becomes NaN, which then makes all scores and the range of its item
    // missing.
    if (!row.isIntercept) b[static_cast<std::size_t>(row.modelIndex)] = row.b.value.value_or(kNaN);
  }
  // The terms: each item's indicators together, every other explanatory
  // variable alone.
  std::vector<int> termOf(static_cast<std::size_t>(ws.modelVarCount) + 1, -1);
  int terms = 0;
  for (const RecognisedItem& item : items) {
    // Items take the first term numbers, so term i is items[i]; the loop over the items below
    // relies on this. With items on variables {2, 3} and {5}, variable 4 becomes term 2.
    for (int j : item.modelIndexes) termOf[static_cast<std::size_t>(j)] = terms;
    ++terms;
  }
  for (int j = 2; j <= ws.modelVarCount; ++j) {
    if (termOf[static_cast<std::size_t>(j)] < 0) termOf[static_cast<std::size_t>(j)] = terms++;
  }

  // Each term's part of the fitted values, sample by sample, beside the
  // dependent variable: their correlation matrix's inverse gives the
  // partial correlations. The explanatory variables scaled to unit length
  // give the correlation matrix of the GVIFs.
  Eigen::MatrixXd parts = Eigen::MatrixXd::Zero(N, terms + 1);
  Eigen::MatrixXd z(N, p);
  for (int s = 1; s <= N; ++s) {
    parts(s - 1, 0) = ws.x(static_cast<std::size_t>(s), 1);
    for (int j = 2; j <= ws.modelVarCount; ++j) {
      const double x = ws.x(static_cast<std::size_t>(s), static_cast<std::size_t>(j));
      // Column 0 is the dependent variable, so term t stands in column t + 1.
      parts(s - 1, termOf[static_cast<std::size_t>(j)] + 1) += b[static_cast<std::size_t>(j)] * x;
      // Variable j goes to column j − 2, which needs explCount to be modelVarCount − 1.
      z(s - 1, j - 2) = x;
    }
  }
  const auto correlation = [N](Eigen::MatrixXd m) {
    const Eigen::RowVectorXd mean = m.colwise().mean();
    m.rowwise() -= mean;
    const Eigen::RowVectorXd norm = m.colwise().norm();
    // A column without spread has length 0 and turns into NaN, which the allFinite test below
    // catches for the parts.
    for (Eigen::Index c = 0; c < m.cols(); ++c) m.col(c) /= norm(c);
    static_cast<void>(N);
    // The product is evaluated into a matrix of its own, since an unevaluated expression would
    // refer to the local m.
    return Eigen::MatrixXd(m.transpose() * m);
  };
  const Eigen::MatrixXd partsCorrelation = correlation(parts);
  const Eigen::FullPivLU<Eigen::MatrixXd> partsLu(partsCorrelation);
  const bool invertible = partsLu.isInvertible() && partsCorrelation.allFinite();
  const Eigen::MatrixXd inverse = invertible ? Eigen::MatrixXd(partsLu.inverse()) : Eigen::MatrixXd();
  const Eigen::MatrixXd r = correlation(z);
  const double logAll = LogDeterminant(r);

  for (std::size_t i = 0; i < items.size(); ++i) {
    const RecognisedItem& item = items[i];
    ItemFigures f;
    f.name = item.columns.name;
    f.df = static_cast<int>(item.modelIndexes.size());
    double weighted = 0;
    f.categories.push_back({item.reference, item.referenceCount, true, 0, Figure::Of(0), {}});
    for (std::size_t k = 0; k < item.modelIndexes.size(); ++k) {
      const double coefficient = b[static_cast<std::size_t>(item.modelIndexes[k])];
      weighted += item.counts[k] * coefficient;
      f.categories.push_back(
          {item.columns.categories[k], item.counts[k], false, item.modelIndexes[k], Checked(coefficient), {}});
    }
    // The reference adds 0 to the sum but its samples count in N. With coefficient 2 for 3 samples
    // and 1 reference sample, the mean is 1.5, the scores are 0.5 and −1.5, and the range is 2.
    const double mean = weighted / N;
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (ItemCategoryFigures& c : f.categories) {
      const double score = c.coefficient.value.value_or(kNaN) - mean;
      c.score = Checked(score);
      // std::min and std::max keep the first argument when the score is NaN, so with all scores
      // NaN the range comes out as −inf and is reported missing.
      low = std::min(low, score);
      high = std::max(high, score);
    }
    f.range = Checked(high - low);
    const auto t = static_cast<Eigen::Index>(i) + 1;
    if (invertible) {
      // The partial correlation of variables 0 and t is the negated off-diagonal element of the
      // inverse, scaled by the two diagonal ones.
      f.partialCorrelation = Checked(-inverse(0, t) / std::sqrt(inverse(0, 0) * inverse(t, t)));
    } else {
      f.partialCorrelation = Figure::Missing(kSingular);
    }
    // GVIF = det R11 · det R22 / det R, R11 the item's indicators, R22 the rest.
    std::vector<Eigen::Index> own, rest;
    for (int j = 2; j <= ws.modelVarCount; ++j) {
      const bool its = termOf[static_cast<std::size_t>(j)] == static_cast<int>(i);
      (its ? own : rest).push_back(j - 2);
    }
    const Eigen::MatrixXd r11 = r(own, own);
    const Eigen::MatrixXd r22 = r(rest, rest);
    // Sums of logarithms keep the small determinants of many correlated columns from underflowing
    // to 0.
    const double logGvif = LogDeterminant(r11) + LogDeterminant(r22) - logAll;
    if (std::isfinite(logAll) && std::isfinite(logGvif)) {
      f.gvif = Checked(std::exp(logGvif));
      // For 2 indicators and a GVIF of 16 this is 16^(1/4) = 2.
      f.gvifRoot = Checked(std::exp(logGvif / (2.0 * f.df)));
    } else {
      f.gvif = f.gvifRoot = Figure::Missing(kSingular);
    }
    summary.items.push_back(std::move(f));
    PredictionItem predicted{item.columns.name, item.reference, item.columns.categories, {}};
    const std::vector<std::string>& names = summary.prediction.names;
    for (const std::string& category : item.columns.categories) {
      const std::string indicator = item.columns.name + "=" + category;
      // The position counts from 0 in the prediction's names; a name not found there gives
      // names.size().
      predicted.positions.push_back(
          static_cast<std::size_t>(std::find(names.begin(), names.end(), indicator) - names.begin()));
    }
    summary.prediction.items.push_back(std::move(predicted));
  }
  // Only summary.items is sorted; prediction.items keeps the data-file order, so the two must not
  // be matched by index. A missing range counts as −1 and goes last, since real ranges are at
  // least 0, and ties keep their order.
  std::stable_sort(summary.items.begin(), summary.items.end(), [](const ItemFigures& x, const ItemFigures& y) {
    return x.range.value.value_or(-1) > y.range.value.value_or(-1);
  });
}

void AddItems(const AnalysisWorkspace& ws, const DataSet& data, const std::vector<int>& dataRows, RunSummary& summary) {
  const std::vector<ItemColumns> candidates = ItemsByName(data.m_varNames, data.m_varRoles);
  // Returns before the data file is read and hashed again, which a run without candidates does not
  // need.
  if (candidates.empty()) return;
  std::vector<int> columns;
  columns.reserve(candidates.size());
  for (const ItemColumns& c : candidates) columns.push_back(c.column);
  const std::vector<std::vector<std::string>> texts = ReadColumnTexts(data, columns, dataRows);
  // When the texts cannot be had, the summary simply stays without items.
  if (texts.empty()) return;
  const int N = static_cast<int>(dataRows.size()) - 1;
  AddItemFigures(ws, N, RecogniseItems(candidates, texts, ws, N), summary);
}

}  // namespace mra
