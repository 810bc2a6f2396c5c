/*
 * Checks the message-box helpers: each passes its text with two trailing spaces and a fixed
 * caption for its kind, and confirm turns a scripted No answer into false while recording the
 * question's caption.
 */
#include <gtest/gtest.h>

#include "ScriptedInteraction.h"
#include "platform/UserInteraction.h"

namespace ovidat::platform {
namespace {

TEST(UserInteractionTest, MessageBoxesAppendTwoSpacesAndUseStandardCaptions)
{
    test::ScriptedInteraction ui;
    showError(ui, "Сбой");
    showWarning(ui, "Внимание");
    showInformation(ui, "Готово");
    ASSERT_EQ(ui.messages().size(), 3u);
    EXPECT_EQ(ui.messages()[0].text, "Сбой  ");
    EXPECT_EQ(ui.messages()[0].caption, "Ошибка");
    EXPECT_EQ(ui.messages()[1].caption, "Предупреждение");
    EXPECT_EQ(ui.messages()[2].caption, "Сообщение");
    ui.setNextAnswer(Answer::No);
    EXPECT_FALSE(confirm(ui, "Удалить?"));
    EXPECT_EQ(ui.questions().at(0).caption, "Подтверждение");
}

}  // namespace
}  // namespace ovidat::platform
