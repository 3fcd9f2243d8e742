#pragma once
// The tables of the results window, each over the one summary record of a
// run, which the models share and keep alive.

#include <memory>

#include <QString>

#include "analysis/confidence_level.h"
#include "analysis/summary.h"

class QAbstractItemModel;
class QObject;

namespace mra {

class ResultTableModel;

// 項目, 値, 備考: the model figures, the reason in 備考 where a value is empty.
ResultTableModel* MakeModelFiguresTable(const std::shared_ptr<const RunSummary>& summary, QObject* parent);
// One row per explanatory variable by name in model order, then 定数.
// The confidence intervals at `level`, their headers naming it ("90%信頼区間下限").
ResultTableModel* MakeCoefficientTable(const std::shared_ptr<const RunSummary>& summary, QObject* parent,
                                       double level = kDefaultLevel);
// One row per small pivot, by variable name, in sweep order.
ResultTableModel* MakePivotWarningTable(const std::shared_ptr<const RunSummary>& summary, QObject* parent);
// One row per sample; 識別名 only when the run had an identifier.
ResultTableModel* MakeSampleTable(const std::shared_ptr<const RunSummary>& summary, QObject* parent);

// The whole table as tab-separated text: the header line, then one line per
// row, each line ended by LF.
QString TabSeparatedTable(const QAbstractItemModel& model);
// Only the given rows (in the given order), with the header line.
QString TabSeparatedRows(const QAbstractItemModel& model, const std::vector<int>& rows);

}  // namespace mra
