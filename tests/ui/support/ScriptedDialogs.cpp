/*
 * Replaces the program's dialogs with queued answers. The constructor installs this object through
 * SetDialogs and keeps the previous dialogs, which the destructor restores. ShowBox and
 * ShowFileDialog each take the front of their queue and record every request in Boxes or
 * FileDialogs. They fail the test when an answer is needed but none was queued.
 */
#include "tests/ui/support/ScriptedDialogs.h"

#include "ui/widgetset/Application.h"
#include "ui/widgetset/Text.h"

#include <QUtf8StringView>

#include <gtest/gtest.h>

namespace testsupport {

TScriptedDialogs::TScriptedDialogs() : FPrevious(SetDialogs(this)) {}

TScriptedDialogs::~TScriptedDialogs()
{
    SetDialogs(FPrevious);
    EXPECT_TRUE(FBoxAnswers.empty()) << FBoxAnswers.size() << " scripted box answers were not used";
    EXPECT_TRUE(FFileAnswers.empty()) << FFileAnswers.size() << " scripted file answers were not used";
}

void TScriptedDialogs::AnswerBox(TModalResult Result, std::function<void()> WhileOpen)
{
    FBoxAnswers.push_back({Result, std::move(WhileOpen)});
}

void TScriptedDialogs::AcceptFile(const std::string& Name)
{
    // Qt's file dialog lists no entry whose name is not valid UTF-8.
    EXPECT_TRUE(QUtf8StringView(Name).isValidUtf8()) << "no real dialog gives the name " << Name;
    FFileAnswers.emplace_back(Name);
}

void TScriptedDialogs::CancelFile()
{
    FFileAnswers.emplace_back(std::nullopt);
}

TModalResult TScriptedDialogs::ShowBox(const TBoxRequest& box)
{
    TModalResult answer = mrOk;
    if (!FBoxAnswers.empty()) {
        // Popped before WhileOpen runs, so a box that WhileOpen itself raises takes the next
        // queued answer.
        TBoxAnswer scripted = std::move(FBoxAnswers.front());
        FBoxAnswers.pop_front();
        if (scripted.WhileOpen)
            scripted.WhileOpen();
        // A real box ends unanswered when the program ends while it is open.
        answer = Application && Application->Terminated() ? mrCancel : scripted.Result;
    } else if (box.Buttons != TMsgButtons::Ok) {
        ADD_FAILURE() << "a question nobody scripted an answer for: " << StdStr(box.Text);
        // A box with buttons other than OK gets No after the failure, so the run can go on.
        answer = mrNo;
    }
    Boxes.push_back({box, answer});
    return answer;
}

bool TScriptedDialogs::ShowFileDialog(const TFileRequest& request, QString& Chosen)
{
    FileDialogs.push_back(request);
    if (FFileAnswers.empty()) {
        ADD_FAILURE() << "a file dialog nobody scripted an answer for: " << StdStr(request.Title);
        return false;
    }
    const std::optional<std::string> answer = FFileAnswers.front();
    FFileAnswers.pop_front();
    if (!answer)
        return false;
    // Chosen is left untouched on a cancel and when no answer was queued.
    Chosen = FileNameToQt(*answer);
    return true;
}

}  // namespace testsupport
