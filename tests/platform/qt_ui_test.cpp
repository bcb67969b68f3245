// The Qt Widgets backend, driven on the offscreen platform: dialogs are answered by a timer
// that finds the active modal window and clicks, as a user would.
#include "platform/QtUi.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using namespace tw::ui;

namespace {

class QtUiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ui_ = std::make_unique<QtUi>();
        ASSERT_EQ(QApplication::instance(), nullptr); // not before a window is needed
        ui_->MainForm();
        ASSERT_NE(QApplication::instance(), nullptr);
    }
    static void TearDownTestSuite() { ui_.reset(); }

    // Polls for the modal dialog of type T and hands it to `act` once it is shown; keep the
    // returned timer alive while the dialog runs.
    template <class T> static std::unique_ptr<QTimer> WhenShown(std::function<void(T&)> act) {
        auto timer = std::make_unique<QTimer>();
        QTimer* raw = timer.get();
        QObject::connect(raw, &QTimer::timeout, [raw, act] {
            if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
                raw->stop();
                act(*dialog);
            }
        });
        raw->start(5);
        return timer;
    }

    static QWidget* Shown(const char* name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
        return nullptr;
    }

    // The names the file dialog lists in `dir` once it has read the folder.
    static QStringList ListedFiles(QFileDialog& box, const fs::path& dir) {
        auto* model = box.findChild<QFileSystemModel*>();
        if (!model) return {QStringLiteral("no file model")};
        QStringList names;
        QDeadlineTimer deadline(10000);
        while (names.isEmpty() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const QModelIndex root = model->index(QString::fromStdString(dir.string()));
            for (int row = 0; row < model->rowCount(root); ++row)
                names << model->index(row, 0, root).data().toString();
        }
        names.sort();
        return names;
    }

    static std::unique_ptr<QtUi> ui_;
};

std::unique_ptr<QtUi> QtUiTest::ui_;

} // namespace

TEST(QtNameFilters, WindowsFiltersBecomeQtFilters) {
    struct Case {
        const char* filter;
        QStringList expected;
    };
    const Case cases[] = {
        // Qt reads no pattern with Hangul in it: those letters widen to '*'.
        {"입찰내역 Excel 파일|입찰내역_*.xls|입찰내역 Excelx 파일|입찰내역_*.xlsx",
         {"입찰내역 Excel 파일 (*_*.xls)", "입찰내역 Excelx 파일 (*_*.xlsx)"}},
        // A trailing description without its pattern is dropped.
        {"하도급내역 Excel 파일|하도급내역_*.xls|하도급내역 Excelx 파일",
         {"하도급내역 Excel 파일 (*_*.xls)"}},
        {"사진|사진*.jpg;*.JPG;그림*.jpg", {"사진 (*.jpg *.JPG)"}},
        {"Images|*.jpg;*.gif", {"Images (*.jpg *.gif)"}},
        {"모든 Microsoft Office Excel 파일|모든 Microsoft Office Excel 파일(*.xls)",
         {"모든 Microsoft Office Excel 파일 (*.xls)"}},
        {"모든 Microsoft Office Excel 파일|모든 Microsoft Office Excel 파일(*.xls *.xlsx *.ods)",
         {"모든 Microsoft Office Excel 파일 (*.xls *.xlsx *.ods)"}},
        {"입찰내역 Excel 파일|입찰내역_*.xls;입찰내역_*.xlsx;입찰내역_*.ods",
         {"입찰내역 Excel 파일 (*_*.xls *_*.xlsx *_*.ods)"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(QtNameFilters(c.filter), c.expected) << c.filter;
}

TEST_F(QtUiTest, MessageBoxShowsCaptionTextIconAndButtons) {
    QString caption, text;
    QMessageBox::Icon icon{};
    bool hasNo = false;
    auto timer = WhenShown<QMessageBox>([&](QMessageBox& box) {
        caption = box.windowTitle();
        text = box.text();
        icon = box.icon();
        hasNo = box.button(QMessageBox::No) != nullptr;
        box.button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(ui_->Message("인쇄 및 엑셀기능 에러", "첫줄\r\n둘째", Icon::Question, Buttons::YesNo),
              Answer::Yes);
    EXPECT_EQ(caption, "인쇄 및 엑셀기능 에러");
    EXPECT_EQ(text, "첫줄\n둘째");
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_TRUE(hasNo);

    // Closing the box (Escape) is the negative answer.
    timer = WhenShown<QMessageBox>([](QMessageBox& box) { box.reject(); });
    EXPECT_EQ(ui_->Message("c", "t", Icon::Warning, Buttons::OkCancel), Answer::Cancel);
    timer = WhenShown<QMessageBox>([&](QMessageBox& box) {
        icon = box.icon();
        box.button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(ui_->Message("c", "<b>plain</b>", Icon::Error, Buttons::Ok), Answer::Ok);
    EXPECT_EQ(icon, QMessageBox::Critical);
}

TEST_F(QtUiTest, FileDialogsTakeFilterDefaultExtensionAndProposedName) {
    std::string pattern = (fs::temp_directory_path() / "tw-qt-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;

    const FileDialog save{
        "sdlg_Bid",   "입찰내역 Excel 파일|입찰내역_*.xls|입찰내역 Excelx 파일|입찰내역_*.xlsx",
        "xls",        "입찰내역_",
        dir.string(), ""};
    QStringList filters;
    QString suffix, title;
    bool noOverwritePrompt = false;
    auto timer = WhenShown<QFileDialog>([&](QFileDialog& box) {
        filters = box.nameFilters();
        suffix = box.defaultSuffix();
        title = box.windowTitle();
        noOverwritePrompt = box.testOption(QFileDialog::DontConfirmOverwrite);
        EXPECT_EQ(box.directory().absolutePath().toStdString(), dir.string());
        static_cast<QDialog&>(box).accept(); // takes the proposed name
    });
    EXPECT_EQ(ui_->SaveFile(save), (dir / "입찰내역_.xls").string());
    EXPECT_EQ(filters, QtNameFilters(save.filter));
    EXPECT_EQ(suffix, "xls");
    EXPECT_EQ(title, "다른 이름으로 저장");
    EXPECT_TRUE(noOverwritePrompt);

    timer = WhenShown<QFileDialog>([](QFileDialog& box) { box.reject(); });
    EXPECT_EQ(ui_->SaveFile(save), std::nullopt);

    std::ofstream(dir / "입찰내역_1.xls") << "x";
    std::ofstream(dir / "입찰내역_1.txt") << "x";
    const FileDialog open{"odlg_Bid", "입찰내역 Excel 파일|입찰내역_*.xls", "", "", dir.string(),
                          ""};
    timer = WhenShown<QFileDialog>([&](QFileDialog& box) {
        EXPECT_EQ(box.fileMode(), QFileDialog::ExistingFile);
        // The user sees the filter's description and the files it takes.
        if (auto* type = box.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            EXPECT_EQ(type->currentText(), QStringLiteral("입찰내역 Excel 파일"));
        else
            ADD_FAILURE() << "no file type box";
        EXPECT_EQ(ListedFiles(box, dir), QStringList{QStringLiteral("입찰내역_1.xls")});
        // The name box has the focus by now: type the name as the user would.
        if (auto* name = box.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(QStringLiteral("입찰내역_1.xls"));
        static_cast<QDialog&>(box).accept();
    });
    EXPECT_EQ(ui_->OpenFile(open), (dir / "입찰내역_1.xls").string());
    fs::remove_all(dir);
}

// Qt's own file dialog speaks Korean as our windows do.
TEST_F(QtUiTest, FileDialogSpeaksKorean) {
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    QStringList texts;
    auto timer = WhenShown<QFileDialog>([&](QFileDialog& box) {
        for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
            if (auto* label = box.findChild<QLabel*>(QLatin1String(name))) texts << label->text();
        if (auto* buttons = box.findChild<QDialogButtonBox*>())
            for (QAbstractButton* b : buttons->buttons()) texts << b->text();
        box.reject();
    });
    ui_->SaveFile({"sdlg_Bid", "입찰내역 Excel 파일|입찰내역_*.xls", "xls", "입찰내역_", "/", ""});
    // Qt's Korean catalogue for "Look in:", "File &name:", "Files of type:", "&Save", "Cancel".
    EXPECT_EQ(texts,
              QStringList({"다음에서 찾기:", "파일 이름(&N):", "파일 형식:", "저장(&S)", "취소"}))
        << texts.join(QLatin1String(" | ")).toStdString();
}

TEST_F(QtUiTest, ProgressWindowDisablesItsOwnerUntilClosed) {
    QWidget& owner = ui_->MainForm();
    ASSERT_TRUE(owner.isEnabled());
    {
        auto progress = ui_->OpenProgress();
        QWidget* window = Shown("frm_Progress");
        ASSERT_NE(window, nullptr); // visible as soon as it is created
        EXPECT_FALSE(owner.isEnabled());
        EXPECT_EQ(window->size(), QSize(442, 82));
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(window->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        EXPECT_EQ(window->cursor().shape(), Qt::WaitCursor);
        auto* gauge = window->findChild<QProgressBar*>("gg_Main");
        auto* edit = window->findChild<QLineEdit*>("edt_Message");
        ASSERT_TRUE(gauge && edit);
        EXPECT_EQ(gauge->value(), 0);
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_FALSE(edit->hasFrame());
        EXPECT_EQ(edit->geometry(), QRect(4, 12, 418, 19));

        progress->SetCaption("입찰내역 데이타 엑셀 읽어오기.");
        progress->Show();
        progress->SetMessage("입찰내역 데이타를 정리중입니다.");
        progress->SetMax(4);
        progress->Step();
        EXPECT_EQ(window->windowTitle(), "입찰내역 데이타 엑셀 읽어오기.");
        EXPECT_EQ(edit->text(), "입찰내역 데이타를 정리중입니다.");
        EXPECT_EQ(gauge->text(), "25%");
        progress->Step(10);
        EXPECT_EQ(progress->Position(), 4);
        EXPECT_EQ(gauge->text(), "100%");

        window->close(); // the user cannot close it
        EXPECT_NE(Shown("frm_Progress"), nullptr);
        progress->Close();
        EXPECT_EQ(Shown("frm_Progress"), nullptr);
        EXPECT_TRUE(owner.isEnabled());
    }
    {
        auto dropped = ui_->OpenProgress(); // a job that fails and never closes it
        EXPECT_FALSE(owner.isEnabled());
    }
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_EQ(Shown("frm_Progress"), nullptr);
}

// Installed, the program's current folder is the data folder, which belongs to root: dialogs
// start in the folder last used for their kind of file, else documents, else home.
TEST_F(QtUiTest, FileDialogsStartWhereTheUserLastKeptThatKindOfFile) {
    std::string pattern = (fs::temp_directory_path() / "tw-qt-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern, home = root / "home", chosen = root / "elsewhere";
    fs::create_directories(home);
    fs::create_directories(chosen);
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);

    const struct {
        FileDialog dialog;
        std::string kind;
    } kinds[] = {
        {{"sdlg_Bid", "입찰내역 Excel 파일|입찰내역_*.xlsx", "xls", "", "", ""}, "xls"},
        {{"sdlg_Pdf", "", ".PDF", "", "", ""}, "pdf"},
        {{"odlg_Bid", "입찰내역 Excel 파일|입찰내역_*.xls", "", "", "", ""}, "xls"},
        {{"odlg_Db", "Database|*.DB;*.sqlite", "", "", "", ""}, "db"},
        {{"odlg_Any", "모든 파일|*.*", "", "", "", ""}, "any"},
        {{"odlg_None", "", "", "", "", ""}, "any"},
    };
    for (const auto& k : kinds) EXPECT_EQ(FileKind(k.dialog), k.kind) << k.dialog.component;

    const FileDialog save{"sdlg_Bid", "Excel|*.xls", "xls", "입찰내역_", "", ""};
    const FileDialog open{"odlg_Bid", "Excel|*.xls", "", "", "", ""};
    const FileDialog pdf{"sdlg_Pdf", "PDF|*.pdf", "pdf", "a.pdf", "", ""};
    auto folder = [](const FileDialog& d) { return DialogFolder(d).toStdString(); };
    EXPECT_EQ(folder(save), home.string()); // nothing kept, no documents folder
    fs::create_directories(home / "Documents");
    EXPECT_EQ(folder(save), (home / "Documents").string());

    // A file saved elsewhere: the next dialog of that kind, save or open, starts there.
    auto timer = WhenShown<QFileDialog>([&](QFileDialog& box) {
        EXPECT_EQ(box.directory().absolutePath().toStdString(), (home / "Documents").string());
        box.selectFile(QString::fromStdString((chosen / "입찰내역_1.xls").string()));
        static_cast<QDialog&>(box).accept();
    });
    EXPECT_EQ(ui_->SaveFile(save), (chosen / "입찰내역_1.xls").string());
    EXPECT_EQ(folder(open), chosen.string());
    EXPECT_EQ(folder(pdf), (home / "Documents").string());
    // A folder named by the job or by the proposed name still wins.
    EXPECT_EQ(folder({"odlg_Bid", "Excel|*.xls", "", "", root.string(), ""}), root.string());
    EXPECT_EQ(folder({"sdlg_Bid", "", "xls", (root / "x.xls").string(), "", ""}), root.string());
    // A kept folder that is gone is passed over.
    fs::remove_all(chosen);
    EXPECT_EQ(folder(open), (home / "Documents").string());

    setenv("HOME", oldHome.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(root);
}
