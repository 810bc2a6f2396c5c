/*
 * Times loading generated template lists into TemplateListModel as seen through a sorting
 * ColumnFilterProxyModel, once flat and once grouped. Each iteration builds a fresh model and
 * proxy, so construction, setup and loading are all inside the timing.
 */
#include <benchmark/benchmark.h>

#include "models/ColumnFilterProxyModel.h"
#include "models/TemplateListModel.h"

namespace {

// Index names cycle through 300 values and periods through two, so the sorted column holds many
// equal keys; IDs run from 1000 upwards, 1000..2999 for 2,000 items.
std::vector<ovidat::reports::TemplateListItem> templates(int count)
{
    std::vector<ovidat::reports::TemplateListItem> items;
    items.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        ovidat::reports::TemplateListItem item;
        item.ID_FT = 1000 + i;
        item.INDEX_TEMPLATE = std::to_string(i % 300) + "-т (кратк)";
        item.INDEX_FT = item.INDEX_TEMPLATE + " " + std::to_string(2000 + i % 25);
        item.NAME_FT = "Отчет о численности и заработной плате работников, форма " + std::to_string(i);
        item.PERIOD_NAME = i % 2 == 0 ? "Месяц" : "Квартал";
        items.push_back(std::move(item));
    }
    return items;
}

// 2,000 templates into the grid's model behind its sorting filter (target: under 300 ms).
void TemplateListModelLoad(benchmark::State& state)
{
    const auto items = templates(static_cast<int>(state.range(0)));
    // Both IDs lie inside the generated range 1000..2999, so the withdrawn set matches real items.
    const std::set<std::int64_t> withdrawn{1001, 1500};
    const bool grouped = state.range(1) != 0;
    for (auto _ : state) {
        ovidat::models::TemplateListModel model;
        ovidat::models::ColumnFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        // Sort column and grouping are set before the templates arrive, so each load goes into an
        // already configured view.
        proxy.sort(ovidat::models::TemplateListModel::IndexTemplate);
        model.setGrouped(grouped);
        model.setTemplates(items, withdrawn);
        benchmark::DoNotOptimize(proxy.rowCount());
    }
}
// Both runs use 2,000 items; the second argument switches grouping off (0) or on (1).
BENCHMARK(TemplateListModelLoad)->Args({2000, 0})->Args({2000, 1})->Unit(benchmark::kMillisecond);

}  // namespace
