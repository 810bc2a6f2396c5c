/*
 * Tests the protocol's save-to-file helper and its event helpers through a scripted interaction.
 * SaveProtocolHtml asks the interaction for a file name, writes the page there and reports a
 * failed write as a message. FireProtocolRefresh and FireProtocolToggle post events that handlers
 * registered on the process-wide event subscriber receive in call order.
 */
#include <gtest/gtest.h>

#include "ScriptedInteraction.h"
#include "TempDir.h"
#include "platform/EventSubscriber.h"
#include "controls/ProtocolFile.h"

namespace ovidat::controls {
namespace {

TEST(ProtocolFileTest, SavesThePageIntoTheChosenFile)
{
    test::TempDir folder;
    test::ScriptedInteraction ui;
    const auto file = folder / "protocol.html";
    ui.setNextFileName(file.string());
    // The scripted interaction answers the file dialog with the prepared name, so the save writes
    // the page there and records one file request.
    ASSERT_TRUE(SaveProtocolHtml(ui, "<html>Контроль отчета завершен</html>"));
    EXPECT_EQ(test::readFile(file), "<html>Контроль отчета завершен</html>");
    ASSERT_EQ(ui.fileRequests.size(), 1U);
    EXPECT_EQ(ui.fileRequests[0].title, "Сохранение квитанции");
    EXPECT_EQ(ui.fileRequests[0].filter, "HTML|*.html");
    EXPECT_EQ(ui.fileRequests[0].defaultExtension, "html");
    EXPECT_TRUE(ui.messages().empty());

    // A cancelled dialog (no name) makes the save return false and leaves the earlier file's
    // content unchanged.
    ui.setNextFileName(std::nullopt);
    EXPECT_FALSE(SaveProtocolHtml(ui, "other"));
    EXPECT_EQ(test::readFile(file), "<html>Контроль отчета завершен</html>");
}

TEST(ProtocolFileTest, UnwritableFileIsReported)
{
    test::TempDir folder;
    test::ScriptedInteraction ui;
    // The parent folder does not exist, so the write fails; the last check shows the save never
    // creates missing folders.
    ui.setNextFileName((folder / "missing" / "protocol.html").string());
    EXPECT_FALSE(SaveProtocolHtml(ui, "<html/>"));
    ASSERT_EQ(ui.messages().size(), 1U);
    // The text is compared exactly, including its two trailing spaces.
    EXPECT_EQ(ui.messages()[0].text, "Fail to save HTML source  ");
    EXPECT_EQ(ui.messages()[0].caption, "Error");
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

// Stores each event's id and first parameter in arrival order, so both the sequence and the flag
// values of fired events can be compared.
struct Recorder : platform::IUserEventHandler {
    std::vector<std::pair<int, std::int64_t>> received;
    void HandleUserEvent(int eventId, const platform::TUserEvent& event, bool&) override
    {
        received.emplace_back(eventId, event.FirstParam);
    }
};

TEST(ProtocolFileTest, TogglesAndRefreshAreEvents)
{
    Recorder recorder;
    auto& bus = platform::EventSubscriber();
    // The recorder is a local while the subscriber lives for the whole process, so the same ids
    // are unregistered right after firing and before any check.
    for (const int id : {platform::kEventRunControl, platform::kEventRecommendedFormulas, platform::kEventStepByStepAnalysis})
        bus.RegisterEventHandler(id, &recorder);
    FireProtocolRefresh(nullptr);
    FireProtocolToggle(platform::kEventRecommendedFormulas, true, nullptr);
    FireProtocolToggle(platform::kEventStepByStepAnalysis, false, nullptr);
    for (const int id : {platform::kEventRunControl, platform::kEventRecommendedFormulas, platform::kEventStepByStepAnalysis})
        bus.UnRegisterEventHandler(id, &recorder);
    using Received = std::vector<std::pair<int, std::int64_t>>;
    // A toggle's bool arrives as FirstParam 1 or 0, and a refresh arrives as the run-control event
    // with 0.
    EXPECT_EQ(recorder.received, (Received{{platform::kEventRunControl, 0},
                                           {platform::kEventRecommendedFormulas, 1},
                                           {platform::kEventStepByStepAnalysis, 0}}));
}

}  // namespace
}  // namespace ovidat::controls
