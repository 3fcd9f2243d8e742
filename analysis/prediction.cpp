/*
 * Applies a fitted linear model to new samples, giving for each row the predicted value, its
 * standard error, the confidence and prediction limits and the leverage. Columns are found by
 * name: a variable takes its own column or, if it stands for one category of an item, the item's
 * column, whose text is turned into 0 or 1. FindNewSampleProblem reports faults of the table as a
 * whole and is the check that rejects repeated columns, since PredictNewSamples simply takes the
 * first. A fault in a single row only leaves that row's figures missing, with a note, and the
 * other rows are still computed.
 */
#include "analysis/prediction.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "analysis/confidence_level.h"
#include "analysis/data_value.h"
#include "analysis/quiet_math.h"
#include "engine/kernels/kernels.h"

namespace mra {

namespace {

using quiet::StudentT;

constexpr std::string_view kNotFinite = "数値の範囲を超えたため求められません";

// The columns whose header is `name`.
std::vector<std::size_t> ColumnsNamed(const NewSampleTable& table, const std::string& name) {
  std::vector<std::size_t> found;
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    if (table.columns[c] == name) found.push_back(c);
  }
  return found;
}

// A row may be shorter than the header; an absent cell reads as an empty one.
std::string_view Cell(const std::vector<std::string>& row, std::size_t column) {
  return column < row.size() ? std::string_view(row[column]) : std::string_view();
}

// The columns "X" of `name`'s parts before an "=", that is one of them.
std::vector<std::size_t> ItemColumnsFor(const NewSampleTable& table, const std::string& name) {
  // Item and category names may contain "=" themselves, so every split is tried from the left:
  // "a=b=c" looks for "a", then "a=b". The first prefix that names exactly one column wins.
  for (std::size_t at = name.find('='); at != std::string::npos; at = name.find('=', at + 1)) {
    std::vector<std::size_t> found = ColumnsNamed(table, name.substr(0, at));
    if (found.size() == 1) return found;
  }
  return {};
}

std::string WhyNoValue(DataValueStatus status, const std::string& name) {
  switch (status) {
    case DataValueStatus::Empty:
      return "説明変数「" + name + "」の値がありません";
    case DataValueStatus::OutOfRange:
      return "説明変数「" + name + "」の値が数値の範囲を超えています";
    case DataValueStatus::NotANumber:
    // Number is listed only to complete the switch; callers come here with a status other than
    // Number.
    case DataValueStatus::Number:
      break;
  }
  return "説明変数「" + name + "」の値が数値ではありません";
}

}  // namespace

// `inverse` is a triangle packed by rows, row a holding the p − a elements from the diagonal on: 3
// + 2 + 1 = 6 elements for p = 3. Each pair a < b enters the sum once, so q is the full quadratic
// form only if an off-diagonal element already carries both symmetric halves.
double CentredLeverage(const std::vector<double>& inverse, int sampleCount, const std::vector<double>& u) {
  const kernels::KernelSet& k = kernels::BestKernels();
  const int p = static_cast<int>(u.size());
  double q = 0;
  const double* row = inverse.data();
  for (int a = 0; a < p; ++a) {
    const double* rest = u.data() + a;
    q = q + rest[0] * k.dot(row, rest, static_cast<std::size_t>(p - a));
    row += p - a;
  }
  // At the means u is 0 and the leverage is its least, 1/n. With n = 11 and q = 5 it is 1/11 +
  // 5/10 ≈ 0.591. The sample count must be at least 2.
  return 1.0 / sampleCount + q / (sampleCount - 1);
}

std::vector<std::string> ItemColumnNames(const std::vector<std::string>& explanatoryNames) {
  std::vector<std::string> names;
  for (const std::string& name : explanatoryNames) {
    // Lists the same prefixes that ItemColumnsFor tries, so the two loops must change together.
    // Names repeat when several variables share an item: "X=a" and "X=b" give "X" twice.
    for (std::size_t at = name.find('='); at != std::string::npos; at = name.find('=', at + 1)) {
      names.push_back(name.substr(0, at));
    }
  }
  return names;
}

// Returns the first problem found, or an empty string when there is none.
std::string FindNewSampleProblem(const std::vector<std::string>& explanatoryNames, const std::string& identifierName,
                                 const NewSampleTable& table) {
  for (std::size_t a = 0; a < explanatoryNames.size(); ++a) {
    const std::string& name = explanatoryNames[a];
    for (std::size_t b = 0; b < a; ++b) {
      if (explanatoryNames[b] == name) {
        return "説明変数に同じ名前「" + name + "」の変数が複数あるため、新しいサンプルの列を名前で決められません。";
      }
    }
    const std::vector<std::size_t> columns = ColumnsNamed(table, name);
    // A variable without its own column passes if an item column can supply its value.
    if (columns.empty() && ItemColumnsFor(table, name).empty()) {
      return "新しいサンプルのデータに説明変数「" + name + "」の列がありません。";
    }
    if (columns.size() > 1) return "新しいサンプルのデータに説明変数「" + name + "」の列が複数あります。";
  }
  // A missing identifier column is no problem, as the rows are then merely unnamed; only a
  // repeated one is ambiguous.
  if (!identifierName.empty() && ColumnsNamed(table, identifierName).size() > 1) {
    return "新しいサンプルのデータに識別名「" + identifierName + "」の列が複数あります。";
  }
  return {};
}

Prediction PredictNewSamples(const PredictionBasis& basis, const NewSampleTable& table, double level) {
  const std::size_t p = basis.names.size();
  // Where each explanatory variable's value comes from: its own column, or
  // the column of its item (`fromItem`, the item's index).
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> columns(p, kNone), fromItem(p, kNone), category(p, 0);
  for (std::size_t a = 0; a < p; ++a) {
    const std::vector<std::size_t> own = ColumnsNamed(table, basis.names[a]);
    // A column of the variable's own name takes precedence over the item's column.
    if (!own.empty()) {
      columns[a] = own[0];
      continue;
    }
    for (std::size_t i = 0; i < basis.items.size(); ++i) {
      const PredictionItem& item = basis.items[i];
      for (std::size_t k = 0; k < item.positions.size(); ++k) {
        if (item.positions[k] != a) continue;
        const std::vector<std::size_t> named = ColumnsNamed(table, item.name);
        // An absent or repeated item column leaves the variable at kNone, and each row that gets
        // as far as this variable then says so in its note.
        if (named.size() != 1) continue;
        columns[a] = named[0];
        fromItem[a] = i;
        // k indexes `positions` here and `categories` below, so the two lists of an item must run
        // in parallel.
        category[a] = k;
      }
    }
  }
  const std::vector<std::size_t> identifier =
      basis.identifierName.empty() ? std::vector<std::size_t>() : ColumnsNamed(table, basis.identifierName);

  // `complement` asks for the value with that probability above it. The distribution is symmetric,
  // so this one t serves the lower and upper limits of both intervals, in every row.
  const double t = quantile(complement(StudentT(basis.residualDf), UpperTailOfLevel(level)));
  const double variance = basis.sigma * basis.sigma;

  Prediction out;
  out.level = level;
  out.hasIdentifier = !identifier.empty();
  out.rows.resize(table.rows.size());
  // Reused from row to row; a complete row has overwritten each element before it is read.
  std::vector<double> x(p), u(p);
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const std::vector<std::string>& cells = table.rows[r];
    PredictionRow& row = out.rows[r];
    row.number = static_cast<int>(r) + 1;
    if (!identifier.empty()) row.identifier = std::string(Cell(cells, identifier[0]));

    bool complete = true;
    // Stops at the first variable without a usable value, so the note names that one.
    for (std::size_t a = 0; a < p && complete; ++a) {
      if (columns[a] == kNone) {
        row.note = "説明変数「" + basis.names[a] + "」の列がありません";
        complete = false;
        continue;
      }
      if (fromItem[a] != kNone) {
        const PredictionItem& item = basis.items[fromItem[a]];
        const std::string text(Cell(cells, columns[a]));
        const auto known = std::find(item.categories.begin(), item.categories.end(), text);
        if (text.empty()) {
          row.note = "「" + item.name + "」の値がありません";
          complete = false;
        } else if (known == item.categories.end() && text != item.reference) {
          row.note = "「" + item.name + "」のカテゴリー「" + text + "」は分析したデータにありません";
          complete = false;
        }
        // With reference "A" and categories "B" and "C", the text "C" gives 0 for B's variable and
        // 1 for C's, while "A" gives 0 for both. The text must match exactly.
        x[a] = text == item.categories[category[a]] ? 1.0 : 0.0;
        continue;
      }
      const DataValue v = ReadDataValue(Cell(cells, columns[a]));
      if (v.status != DataValueStatus::Number) {
        row.note = WhyNoValue(v.status, basis.names[a]);
        complete = false;
      }
      x[a] = v.value;
    }
    if (!complete) {
      // The figures carry no reason of their own, because the row's note already gives it.
      row.predicted = row.standardError = row.confidenceLow = row.confidenceHigh = row.predictionLow =
          row.predictionHigh = row.leverage = Figure::Missing({});
      continue;
    }

    // The same order of operations as the fitted values of the report.
    double predicted = basis.intercept;
    for (std::size_t a = 0; a < p; ++a) {
      predicted = predicted + basis.coefficients[a] * x[a];
      // `inverse` belongs to standardized variables, so the leverage needs u, while the
      // coefficients apply to the raw x.
      u[a] = (x[a] - basis.means[a]) / basis.stdDevs[a];
    }
    const double h = CentredLeverage(basis.inverse, basis.sampleCount, u);
    const double se = basis.sigma * std::sqrt(h);
    const double confidence = t * se;
    // The confidence limits cover the mean response, the prediction limits a single new
    // observation, whose own variance is added. With sigma = 2 and h = 0.25, se is 1 and the
    // half-widths are t · 1 and t · √5.
    const double prediction = t * std::sqrt(variance + se * se);
    const double values[] = {
        predicted, se, predicted - confidence, predicted + confidence, predicted - prediction, predicted + prediction,
        h};
    // Must keep the order of `values`, as the two arrays are paired by index.
    Figure* figures[] = {&row.predicted,     &row.standardError,  &row.confidenceLow, &row.confidenceHigh,
                         &row.predictionLow, &row.predictionHigh, &row.leverage};
    bool finite = true;
    for (std::size_t i = 0; i < std::size(values); ++i) {
      // Each figure is judged by itself, so a finite predicted value survives even when its limits
      // overflow.
      if (std::isfinite(values[i])) {
        *figures[i] = Figure::Of(values[i]);
      } else {
        *figures[i] = Figure::Missing(kNotFinite);
        finite = false;
      }
    }
    if (!finite) {
      row.note = std::string(kNotFinite);
    } else if (h > basis.largestLeverage) {
      row.note = kExtrapolation;
    }
  }
  return out;
}

}  // namespace mra
