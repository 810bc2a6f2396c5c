/*
 * Opens the input table built by InputTableWorkload.h in two ways. InputTableOpen times the whole
 * setup per iteration: a TInputTable over the workload's report and template, an InputTableModel,
 * buildTable, and reading the first 40 rows of every column. InputTableTyping builds this once and
 * times one setData followed by reading the 40 rows around the edited row.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "InputTableWorkload.h"
#include "platform/UserInteraction.h"
#include "models/InputTableModel.h"
#include "reports/ReportData.h"
#include "reports/input/InputTable.h"
#include "templates/TemplateDocument.h"

namespace {

using namespace ovidat::bench;

// Opening the table: records, columns and the model, then the first screen painted
// (target: under 500 ms).
void InputTableOpen(benchmark::State& state)
{
    // The template is parsed and the report filled here, outside the loop, so neither is timed.
    Workload work;
    for (auto _ : state) {
        ovidat::reports::TInputTable table(
            work.report, work.templateDocument, [&] { return work.nextId++; }, work.ui);
        ovidat::models::InputTableModel model(table);
        model.buildTable(kTable);
        for (int row = 0; row < 40; ++row)
            for (int column = 0; column < model.columnCount(); ++column)
                benchmark::DoNotOptimize(model.data(model.index(row, column)));
        state.counters["records"] = model.rowCount();
    }
}
BENCHMARK(InputTableOpen)->Unit(benchmark::kMillisecond);

// Typing a value into a cell of the open table and repainting the screen.
void InputTableTyping(benchmark::State& state)
{
    Workload work;
    ovidat::reports::TInputTable table(
        work.report, work.templateDocument, [&] { return work.nextId++; }, work.ui);
    ovidat::models::InputTableModel model(table);
    model.buildTable(kTable);
    // Ten rows from the end falls in the reference block. The loop below reads rows row-30 to
    // row+9, 40 rows in all.
    const int row = model.rowCount() - 10;
    int typed = 0;
    for (auto _ : state) {
        // ++typed % 1000 gives 1, 2, …, 999, 0, so each iteration writes a value different from
        // the last.
        model.setData(model.index(row, ovidat::reports::kFirstValueField + 3), QString::number(++typed % 1000));
        for (int r = row - 30; r < row + 10; ++r)
            for (int column = 0; column < model.columnCount(); ++column)
                benchmark::DoNotOptimize(model.data(model.index(r, column)));
    }
}
BENCHMARK(InputTableTyping)->Unit(benchmark::kMicrosecond);

}  // namespace
