/*
 * Shows forms, dialogs and frames and checks that their texts come from a language pack. The
 * fixture writes a small pack into a temporary directory, makes the file translator the current
 * one and points it at that directory. Each test then builds widgets, shows them and compares
 * titles, captions and hints with the pack. Pack lines find a widget by its object name, so the
 * names set in the constructors below and the keys in the pack text have to be changed together.
 */
#include "Base/zoBaseForm.h"

#include "Base/zoBaseFrame.h"
#include "Base/zoBaseOkCancelDialog.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class TfrInner : public TfrBase {
  Q_OBJECT
 public:
  explicit TfrInner(QWidget* parent)
      : TfrBase(parent), Label(new QLabel(QStringLiteral("-"), this)) {
    setObjectName(QStringLiteral("Inner"));
    Label->setObjectName(QStringLiteral("Label"));
    // The pack has no line for this button; its text comes from the "Go" entry under [Variables],
    // which turns "${Go}" into "Run".
    auto* go = new QPushButton(QStringLiteral("${Go}"), this);
    go->setObjectName(QStringLiteral("Go"));
  }
  QLabel* Label;
};

class TfmSample : public TfmBase {
  Q_OBJECT
 public:
  TfmSample() {
    auto* layout = new QVBoxLayout(this);
    Group = new QGroupBox(QStringLiteral("-"), this);
    Group->setObjectName(QStringLiteral("Group"));
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    // The frame sits inside the group box, yet the pack reaches its label as
    // "Inner.Label.Caption": the group in between isn't part of the key.
    Frame = new TfrInner(Group);
    auto* plain = new QLabel(QStringLiteral("${Go} now"), Group);
    plain->setObjectName(QStringLiteral("Plain"));
    Plain = plain;
    layout->addWidget(Group);
    layout->addWidget(Edit);
  }
  QGroupBox* Group;
  QLineEdit* Edit;
  TfrInner* Frame;
  QLabel* Plain;
};

class TdlgConfirm : public TdlgBaseOkCancel {
  Q_OBJECT
};

class FormTranslation : public ::testing::Test {
 protected:
  void SetUp() override {
    FinalizeTranslation();
    ConfigureFormsTranslator();
    SetTranslatorClass(CreateTranslatorOf<TTarvoFileTranslator>);
    QFile pack(fPacks.filePath(QStringLiteral("English.Core.lng")));
    ASSERT_TRUE(pack.open(QIODevice::WriteOnly));
    pack.write("[Variables]\nGo=Run\n"
               "[Sample]\nCaption=Sample form\nGroup.Caption=Orders\n"
               "Edit.TextPrompt=Type a code\nEdit.Hint=The security code\n"
               "Inner.Label.Caption=not from the form\n"
               "[Inner]\nLabel.Caption=From the frame\n"
               "[Confirm]\nCaption=Confirm the order\nOk.Caption=Send\n");
    // Closed before the translator learns the path, so that the whole text is on disk when it is
    // read.
    pack.close();
    // A cast to a reference throws std::bad_cast if the current translator is of another class, so
    // a wrong setup stops the test here.
    auto& translator = dynamic_cast<TTarvoFileTranslator&>(Translator());
    translator.SetFilePath(fPacks.path());
  }
  void TearDown() override { FinalizeTranslation(); }

  QTemporaryDir fPacks;
};

} // namespace

TEST_F(FormTranslation, AFormAndItsNestedFrameAreTranslatedOnFirstShow) {
  TfmSample form;
  // Construction alone translates nothing: the title changes only with the show below.
  EXPECT_EQ(form.windowTitle(), QStringLiteral("fmBase"));
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Sample form"));
  EXPECT_EQ(form.Group->title(), QStringLiteral("Orders"));
  EXPECT_EQ(form.Edit->placeholderText(), QStringLiteral("Type a code"));
  EXPECT_EQ(form.Edit->toolTip(), QStringLiteral("The security code"));
  EXPECT_EQ(form.Plain->text(), QStringLiteral("Run now"));
  // The frame goes by its own class's section, and then the form's pack line reaches into
  // it by name (a form may override its frames' texts).
  EXPECT_EQ(form.Frame->Label->text(), QStringLiteral("not from the form"));
  EXPECT_EQ(form.Frame->findChild<QPushButton*>(QStringLiteral("Go"))->text(),
            QStringLiteral("Run"));

  // Texts set after the first show stay.
  form.Group->setTitle(QStringLiteral("Changed"));
  form.hide();
  form.show();
  EXPECT_EQ(form.Group->title(), QStringLiteral("Changed"));
}

TEST_F(FormTranslation, AFrameAloneAndADialog) {
  // The host is a plain widget, not a form, so no form section overrides the frame's own line as
  // it does in the test above.
  QWidget host;
  auto* frame = new TfrInner(&host);
  host.show();
  EXPECT_EQ(frame->Label->text(), QStringLiteral("From the frame"));

  TdlgConfirm dialog;
  dialog.show();
  EXPECT_EQ(dialog.Ok()->text(), QStringLiteral("Send"));
  // The pack's [Confirm] section has no line for this button, so it keeps the text it had.
  EXPECT_EQ(dialog.Cancel()->text(), QStringLiteral("Cancel"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Confirm the order"));
}

#include "zoBaseFormTest.moc"
