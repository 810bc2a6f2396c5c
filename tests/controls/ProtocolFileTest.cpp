#include <gtest/gtest.h>

#include "ScriptedInteraction.h"
#include "TempDir.h"
#include "app/EventSubscriber.h"
#include "controls/ProtocolFile.h"

namespace ovidat::controls {
namespace {

TEST(ProtocolFileTest, SavesThePageIntoTheChosenFile)
{
    test::TempDir folder;
    test::ScriptedInteraction ui;
    const auto file = folder / "protocol.html";
    ui.setNextFileName(file.string());
    ASSERT_TRUE(SaveProtocolHtml(ui, "<html>Контроль отчета завершен</html>"));
    EXPECT_EQ(test::readFile(file), "<html>Контроль отчета завершен</html>");
    ASSERT_EQ(ui.fileRequests.size(), 1U);
    EXPECT_EQ(ui.fileRequests[0].title, "Сохранение квитанции");
    EXPECT_EQ(ui.fileRequests[0].filter, "HTML|*.html");
    EXPECT_EQ(ui.fileRequests[0].defaultExtension, "html");
    EXPECT_TRUE(ui.messages().empty());

    ui.setNextFileName(std::nullopt);
    EXPECT_FALSE(SaveProtocolHtml(ui, "other"));
    EXPECT_EQ(test::readFile(file), "<html>Контроль отчета завершен</html>");
}

TEST(ProtocolFileTest, UnwritableFileIsReported)
{
    test::TempDir folder;
    test::ScriptedInteraction ui;
    ui.setNextFileName((folder / "missing" / "protocol.html").string());
    EXPECT_FALSE(SaveProtocolHtml(ui, "<html/>"));
    ASSERT_EQ(ui.messages().size(), 1U);
    EXPECT_EQ(ui.messages()[0].text, "Fail to save HTML source  ");
    EXPECT_EQ(ui.messages()[0].caption, "Error");
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

struct Recorder : app::IUserEventHandler {
    std::vector<std::pair<int, std::int64_t>> received;
    void HandleUserEvent(int eventId, const app::TUserEvent& event, bool&) override
    {
        received.emplace_back(eventId, event.FirstParam);
    }
};

TEST(ProtocolFileTest, TogglesAndRefreshAreEvents)
{
    Recorder recorder;
    auto& bus = app::EventSubscriber();
    for (const int id : {app::kEventRunControl, app::kEventRecommendedFormulas, app::kEventStepByStepAnalysis})
        bus.RegisterEventHandler(id, &recorder);
    FireProtocolRefresh(nullptr);
    FireProtocolToggle(app::kEventRecommendedFormulas, true, nullptr);
    FireProtocolToggle(app::kEventStepByStepAnalysis, false, nullptr);
    for (const int id : {app::kEventRunControl, app::kEventRecommendedFormulas, app::kEventStepByStepAnalysis})
        bus.UnRegisterEventHandler(id, &recorder);
    using Received = std::vector<std::pair<int, std::int64_t>>;
    EXPECT_EQ(recorder.received, (Received{{app::kEventRunControl, 0},
                                           {app::kEventRecommendedFormulas, 1},
                                           {app::kEventStepByStepAnalysis, 0}}));
}

}  // namespace
}  // namespace ovidat::controls
