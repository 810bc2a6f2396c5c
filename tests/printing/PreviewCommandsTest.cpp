/*
 * Checks the preview commands: which viewer a print request goes to given a setting and the Shift
 * key, and the hints and export dialog filters shown. Also checks how the external viewer is
 * started, with the template and report written as files it receives as arguments.
 */
#include "printing/PreviewCommands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "ScriptedInteraction.h"
#include "TempDir.h"

namespace ovidat::printing {
namespace {

TEST(PreviewCommandsTest, ShiftSwitchesBetweenTheViewers)
{
    // The viewer is internal when both flags agree and external when they differ, so Shift inverts
    // the other flag's choice.
    EXPECT_EQ(chooseViewer(false, false), Viewer::Internal);
    EXPECT_EQ(chooseViewer(false, true), Viewer::External);
    EXPECT_EQ(chooseViewer(true, false), Viewer::External);
    EXPECT_EQ(chooseViewer(true, true), Viewer::Internal);
    // With the first flag false, the hint has no Shift line. Otherwise it names the current
    // mechanism and the one Shift switches to.
    EXPECT_EQ(printActionHint(false, true), "Формирование печатной копии отчета");
    EXPECT_EQ(printActionHint(true, true),
              "Формирование печатной копии отчета внешним модулем\r\n+Shift - внутренним механизмом");
    EXPECT_EQ(printActionHint(true, false),
              "Формирование печатной копии отчета внутренним механизмом\r\n+Shift - внешним модулем");
}

TEST(PreviewCommandsTest, ExportDialogsOfferTheirFormats)
{
    // Filters are label|pattern pairs joined by bars, and the default extension matches the first
    // pair.
    EXPECT_EQ(previewExportRequest().filter, "Excel(*.xlsx)|*.xlsx|Excel 97-2003(*.xls)|*.xls");
    EXPECT_EQ(previewExportRequest().defaultExtension, "XLSX");
    EXPECT_EQ(editorExportRequest().filter, "Excel(*.xlsx)|*.xlsx|Документ Word 97-2003(*.doc)|*.doc");
}

TEST(PreviewCommandsTest, MissingExternalViewerOnlyWarns)
{
    ovidat::test::TempDir folder;
    ovidat::test::ScriptedInteraction ui;
    PrintedCopySource source;
    // The viewer path is checked before any document is written, so a missing program leaves the
    // folder empty and only raises a warning.
    EXPECT_FALSE(startExternalViewer(ui, folder / "absent-viewer", source, folder.path()));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text,
              platform::messageBoxText("Не найден файл приложения внешнего модуля просмотра отчета.\r\nУкажите "
                                       "правильный путь к файлу в настройках программы или используйте внутренний "
                                       "механизм просмотра отчета."));
    EXPECT_EQ(ui.messages()[0].caption, "Предупреждение");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "no file is written";
}

TEST(PreviewCommandsTest, ExternalViewerGetsBothDocumentsAsArguments)
{
    ovidat::test::TempDir folder;
    const auto viewer = folder / "viewer dir" / "viewer.sh";
    // The script writes the record under a .tmp name and then renames it, so the file appears only
    // once complete and the polling loop never reads half of it.
    const auto record = folder / "arguments.txt";
    // The viewer writes its folder and arguments, one a line, then their contents.
    ovidat::test::writeFile(viewer, "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"$a\"; cat \"$a\"; echo; done; } > \"" +
                                        record.string() + ".tmp\" && mv \"" + record.string() + ".tmp\" \"" +
                                        record.string() + "\"\n");
    ::chmod(viewer.c_str(), 0755);
    ovidat::test::ScriptedInteraction ui;
    // The template is expected under a name joining the third and fourth fields, and the report
    // under a name joining the fifth and sixth.
    PrintedCopySource source{"<REPORT_ROOT/>", "<TEMPLATE_ROOT/>", 7001, 3, 42, "15042024102030"};
    ASSERT_TRUE(startExternalViewer(ui, viewer, source, folder.path()));
    // Waits up to 100 times 50 ms, five seconds in all, since the viewer runs as a separate
    // process.
    for (int i = 0; i < 100 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string text = ovidat::test::readFile(record);
    // The first recorded line is the viewer's working directory, which must be the viewer's own
    // folder.
    EXPECT_EQ(text.rfind((folder / "viewer dir").string() + "\n", 0), 0u) << text;
    EXPECT_NE(text.find("/7001_3.xml\n<TEMPLATE_ROOT/>"), std::string::npos) << text;
    EXPECT_NE(text.find("/42_15042024102030.xml\n<REPORT_ROOT/>"), std::string::npos) << text;
    EXPECT_TRUE(ui.messages().empty());
}

}  // namespace
}  // namespace ovidat::printing
