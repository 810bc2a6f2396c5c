#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "InputTableWorkload.h"
#include "platform/EventSubscriber.h"
#include "platform/UserInteraction.h"
#include "models/InputTableModel.h"
#include "reports/ReportData.h"
#include "reports/input/InputTable.h"
#include "templates/TemplateDocument.h"
#include "ui/FrDI_InputTable.h"
#include "ui/InputCellDelegate.h"

// The input table widget over a 5,000-record table of 20 graphs: opening it (records,
// model, spans, first screen) and typing one value (the spans kept up to date).
namespace {

using namespace ovidat::bench;

QApplication& application()
{
    static int argc = 1;
    static char name[] = "input_table_widget_bench";
    static char* argv[] = {name, nullptr};
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(argc, argv);
    return app;
}

// The table, its model and the frame; the stored layout goes to a folder of its own.
struct Frame {
    explicit Frame(Workload& work)
        : table(
              work.report, work.templateDocument, [&work] { return work.nextId++; }, work.ui),
          model(table),
          frame(model, work.ui, events)
    {
        table.FLayoutFolder = (std::filesystem::temp_directory_path() / "ovidat-input-widget-bench").string();
        frame.resize(1200, 800);
    }
    ovidat::reports::TInputTable table;
    ovidat::models::InputTableModel model;
    ovidat::platform::TEventSubscriber events;
    ovidat::ui::TfrDI_InputTable frame;
};

// Opening: the frame built for the table and its first screen painted (target: under 500 ms).
void InputTableWidgetOpen(benchmark::State& state)
{
    application();
    Workload work(state.range(0) != 0);
    for (auto _ : state) {
        Frame shown(work);
        shown.frame.BuildTable(kTable);
        benchmark::DoNotOptimize(shown.frame.grab());
        state.counters["records"] = shown.model.rowCount();
        // 2 with split units: the two records of a position share one cell of graph 16.
        int span = 0;
        for (int row = shown.model.rowCount() - 50; row < shown.model.rowCount(); ++row)
            span = std::max(span, shown.frame.grid()->rowSpan(row, ovidat::reports::kFirstValueField + 15));
        state.counters["span"] = span;
    }
}
BENCHMARK(InputTableWidgetOpen)->ArgName("split")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Typing: one value posted into a value cell of a reference row, the spans around it redone.
void InputTableWidgetTyping(benchmark::State& state)
{
    application();
    Workload work(state.range(0) != 0);
    Frame shown(work);
    shown.frame.BuildTable(kTable);
    const int row = shown.model.rowCount() - 10;
    const QModelIndex cell = shown.model.index(row, ovidat::reports::kFirstValueField + 3);
    shown.frame.grid()->setCurrentIndex(cell);
    int typed = 0;
    ovidat::ui::InputGridView& grid = *shown.frame.grid();
    for (auto _ : state) {
        grid.edit(cell);
        QWidget* editor = grid.openEditor();
        if (editor == nullptr) {
            state.SkipWithError("no editor opened");
            break;
        }
        ovidat::ui::InputCellDelegate::setEditorText(editor, QString::number(++typed % 1000));
        grid.postEditor();
    }
}
BENCHMARK(InputTableWidgetTyping)->ArgName("split")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A change signalled from elsewhere (no editor posted): every record of the range is checked.
void InputTableWidgetModelChange(benchmark::State& state)
{
    application();
    Workload work(state.range(0) != 0);
    Frame shown(work);
    shown.frame.BuildTable(kTable);
    const QModelIndex cell = shown.model.index(shown.model.rowCount() - 10, ovidat::reports::kFirstValueField + 3);
    shown.frame.grid()->setCurrentIndex(cell);
    int typed = 0;
    for (auto _ : state) shown.model.setData(cell, QString::number(++typed % 1000));
}
BENCHMARK(InputTableWidgetModelChange)->ArgName("split")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Moving the focus to the next graph: the column left merges again, the new one unmerges.
void InputTableWidgetNextColumn(benchmark::State& state)
{
    application();
    Workload work(state.range(0) != 0);
    Frame shown(work);
    shown.frame.BuildTable(kTable);
    const int row = shown.model.rowCount() - 10;
    int step = 0;
    for (auto _ : state)
        shown.frame.grid()->setCurrentIndex(shown.model.index(row, ovidat::reports::kFirstValueField + (++step % 20)));
}
BENCHMARK(InputTableWidgetNextColumn)->ArgName("split")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
