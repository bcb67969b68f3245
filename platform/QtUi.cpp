#include "platform/QtUi.h"

#include "platform/Display.h"
#include "platform/Paths.h"
#include "platform/ScriptUi.h"
#include "platform/SettingsStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QStandardPaths>
#include <QTranslator>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace tw::ui {

namespace {

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

// Message texts keep Windows line breaks; Qt breaks lines at '\n' only.
QString DisplayText(const std::string& text) {
    QString s = ToQt(text);
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

// Qt's file dialog takes a filter's patterns only when every character is one of these; a
// single other one (Hangul above all) makes it read the whole filter text as patterns, which
// hides every file and blanks the file type shown.
bool QtPatternChar(QChar c) {
    if (c.unicode() < 128 && c.isLetterOrNumber()) return true;
    return QStringLiteral("_.,*?+#-[]@{}/!<>$%&=^~:").contains(c);
}

// A wildcard Qt can hold: each run of other characters becomes '*', so that the pattern still
// takes every file the Windows pattern takes ("입찰내역_*.xls" gives "*_*.xls").
QString QtPattern(const QString& pattern) {
    QString out;
    for (const QChar c : pattern) {
        if (c != QLatin1Char('*') && QtPatternChar(c))
            out += c;
        else if (!out.endsWith(QLatin1Char('*')))
            out += QLatin1Char('*');
    }
    return out;
}

// Qt-compatible wildcards from one Windows filter pattern.
QStringList CleanPatterns(QString pattern) {
    pattern = pattern.trimmed();
    if (pattern.endsWith(QLatin1Char(')'))) {
        const auto open = pattern.lastIndexOf(QLatin1Char('('));
        if (open >= 0) pattern = pattern.mid(open + 1, pattern.size() - open - 2).trimmed();
    }
    QStringList patterns;
    for (const QString& p : pattern.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        patterns += QtPattern(p);
    return patterns;
}

// The progress form: a gauge panel over a message panel. The user cannot close it; the job
// that opened it does.
class ProgressForm final : public QWidget {
public:
    ProgressForm()
        : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                               Qt::WindowTitleHint) {
        setObjectName(QStringLiteral("frm_Progress"));
        setWindowTitle(QStringLiteral("frm_Progress"));
        QFont font(QStringLiteral("굴림체"));
        font.setPixelSize(12);
        setFont(font);
        setFixedSize(442, 82);
        setCursor(Qt::WaitCursor);

        Panel1.setObjectName(QStringLiteral("Panel1"));
        Panel1.setFrameStyle(QFrame::Panel | QFrame::Sunken);
        Panel1.setGeometry(0, 0, 442, 41);
        layout_.setContentsMargins(3, 3, 3, 3);
        layout_.addWidget(&gg_Main);
        gg_Main.setObjectName(QStringLiteral("gg_Main"));
        gg_Main.setTextVisible(true);
        gg_Main.setFormat(QStringLiteral("%p%"));
        gg_Main.setAlignment(Qt::AlignCenter);
        gg_Main.setStyleSheet(QStringLiteral(
            "QProgressBar { border: 1px solid gray; background: white; text-align: center; }"
            "QProgressBar::chunk { background-color: silver; }"));

        pnl_Info.setObjectName(QStringLiteral("pnl_Info"));
        pnl_Info.setFrameStyle(QFrame::Panel | QFrame::Raised);
        pnl_Info.setGeometry(0, 41, 442, 41);
        edt_Message.setObjectName(QStringLiteral("edt_Message"));
        edt_Message.setGeometry(4, 12, 418, 19);
        edt_Message.setReadOnly(true);
        edt_Message.setFrame(false);
        edt_Message.setFocusPolicy(Qt::NoFocus);
        QPalette palette = edt_Message.palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        edt_Message.setPalette(palette);

        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
    }

    void CloseByJob() {
        closing_ = true;
        close();
    }

    // Children are members, declared parent first so that each goes before its parent.
    QFrame Panel1{this};
    QHBoxLayout layout_{&Panel1};
    QProgressBar gg_Main{&Panel1};
    QFrame pnl_Info{this};
    QLineEdit edt_Message{&pnl_Info};

protected:
    void closeEvent(QCloseEvent* event) override {
        if (closing_)
            event->accept();
        else
            event->ignore();
    }

private:
    bool closing_ = false;
};

class QtProgress final : public ProgressWindow {
public:
    explicit QtProgress(QWidget& owner)
        : owner_(&owner), window_(std::make_unique<ProgressForm>()) {
        UpdateGauge();
        window_->show();
        // Activation disables the owner so that it takes no input while the job runs.
        owner_->setEnabled(false);
        Refresh();
    }
    ~QtProgress() override { Close(); }

    void SetCaption(const std::string& caption) override {
        if (window_) window_->setWindowTitle(ToQt(caption));
    }
    void Show() override {
        if (!window_) return;
        window_->show();
        window_->raise();
        window_->activateWindow();
        Refresh();
    }
    void SetMessage(const std::string& message) override {
        if (!window_) return;
        window_->edt_Message.setText(ToQt(message));
        window_->repaint();
        Refresh();
    }
    void SetMax(int max) override {
        max_ = std::max(max, 0);
        position_ = std::min(position_, max_);
        UpdateGauge();
    }
    void SetPosition(int position) override {
        position_ = std::clamp(position, 0, max_);
        UpdateGauge();
    }
    int Position() const override { return position_; }
    int Max() const override { return max_; }
    void Close() override {
        if (!window_) return;
        window_->CloseByJob();
        window_.reset();
        if (owner_) owner_->setEnabled(true);
    }

private:
    // The job does not return to the event loop while it works: let the window paint now.
    static void Refresh() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

    void UpdateGauge() {
        if (!window_) return;
        // An empty range would make the bar a busy indicator; a gauge of 0 shows 0%.
        window_->gg_Main.setRange(0, std::max(max_, 1));
        window_->gg_Main.setValue(position_);
        const int percent = max_ > 0 ? static_cast<int>(100LL * position_ / max_) : 0;
        if (percent != shownPercent_) {
            shownPercent_ = percent;
            Refresh();
        }
    }

    QPointer<QWidget> owner_;
    std::unique_ptr<ProgressForm> window_;
    int max_ = 100;
    int position_ = 0;
    int shownPercent_ = 0;
};

int& ArgCount() {
    static int argc = 1;
    return argc;
}

char** ArgValues() {
    static char name[] = "tabwell";
    static char* argv[] = {name, nullptr};
    return argv;
}

} // namespace

QStringList QtNameFilters(const std::string& filter) {
    const QStringList parts = ToQt(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns += CleanPatterns(p);
        patterns.removeDuplicates();
        if (patterns.isEmpty()) continue;
        filters += parts[i].trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                   QLatin1Char(')');
    }
    return filters;
}

std::string FileKind(const FileDialog& dialog) {
    auto lower = [](std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        return text;
    };
    std::string ext = dialog.defaultExt;
    if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    if (!ext.empty()) return lower(ext);
    const QStringList filters = QtNameFilters(dialog.filter);
    if (!filters.isEmpty()) {
        const QString& first = filters.constFirst();
        const auto open = first.lastIndexOf(QLatin1Char('('));
        const QString pattern = first.mid(open + 1).section(QLatin1Char(' '), 0, 0);
        const auto dot = pattern.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0) {
            QString suffix = pattern.mid(dot + 1);
            suffix.remove(QLatin1Char(')'));
            if (!suffix.isEmpty() && !suffix.contains(QLatin1Char('*')))
                return lower(suffix.toStdString());
        }
    }
    return "any";
}

QString DialogFolder(const FileDialog& dialog) {
    const std::filesystem::path proposed(dialog.fileName);
    if (proposed.has_parent_path())
        return ToQt(platform::FromStartFolder(proposed.parent_path().string()));
    if (!dialog.initialDir.empty()) return ToQt(platform::FromStartFolder(dialog.initialDir));
    // The program's current folder is its data folder, which belongs to root once installed:
    // a save there always fails, so never start there.
    const QString last = ToQt(platform::ReadLastFolder(FileKind(dialog)));
    if (!last.isEmpty() && QDir::isAbsolutePath(last) && QFileInfo(last).isDir()) return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

void RememberFolder(const FileDialog& dialog, const std::string& chosen) {
    const std::string folder = std::filesystem::path(chosen).parent_path().string();
    if (!folder.empty() && !platform::WriteLastFolder(FileKind(dialog), folder))
        std::cerr << "Tabwell: cannot keep the folder " << folder << " in "
                  << platform::SettingsFilePath() << "\n";
}

void RegisterFontSubstitutions() {
    QFont::insertSubstitution(QStringLiteral("굴림체"), QStringLiteral("NanumGothicCoding"));
    QFont::insertSubstitution(QStringLiteral("굴림"), QStringLiteral("NanumGothic"));
    QFont::insertSubstitution(QStringLiteral("Arial Narrow"),
                              QStringLiteral("Liberation Sans Narrow"));
}

namespace {

// The backend whose application is to be ended at exit, if it still has one.
QtUi* applicationOwner = nullptr;

void EndApplicationAtExit() {
    if (applicationOwner) applicationOwner->EndApplication();
}

} // namespace

QtUi::QtUi() = default;

QtUi::~QtUi() {
    EndApplication();
}

void QtUi::EndApplication() {
    mainForm_.reset();
    translator_.reset();
    app_.reset();
    if (applicationOwner == this) applicationOwner = nullptr;
}

void QtUi::EnsureApplication() {
    // Widgets cannot live in a plain GUI application; Qt would abort the process at the first
    // window.
    if (QCoreApplication::instance() && !qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw std::runtime_error("Windows need Qt's widget application, but another kind of "
                                 "application was started first");
    if (!QApplication::instance()) {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (!(platform && *platform) && !(x11 && *x11) && !(wayland && *wayland))
            throw std::runtime_error("창을 띄울 화면이 없습니다. DISPLAY나 WAYLAND_DISPLAY를 "
                                     "설정하거나 TABWELL_UI=script로 실행하세요.");
        // Qt would end the process if the X display it is sent to does not answer.
        if (!(platform && *platform) && !(wayland && *wayland)) {
            const auto address = platform::ParseXDisplay(x11);
            if (address && !platform::XDisplayAnswers(*address))
                throw std::runtime_error(std::string("화면(DISPLAY=") + x11 +
                                         ")에 연결할 수 없어 창을 띄울 수 없습니다.");
        }
        app_ = std::make_unique<QApplication>(ArgCount(), ArgValues());
        // Qt's own static objects must still exist when the application ends. A backend that
        // lives in a static is destroyed after them, so end the application from an exit
        // handler registered now, which runs before they go.
        static const bool registered = std::atexit(&EndApplicationAtExit) == 0;
        if (registered) applicationOwner = this;
        // Windows come and go during one job; the job, not the last window, ends the program.
        QApplication::setQuitOnLastWindowClosed(false);
        RegisterFontSubstitutions();
    }
    LoadTranslations();
    if (!mainForm_) {
        mainForm_ = std::make_unique<QWidget>();
        mainForm_->setObjectName(QStringLiteral("frm_Excel"));
    }
}

// Our windows speak Korean; Qt's own dialogs (the file dialogs above all) should too, whatever
// the system's language.
void QtUi::LoadTranslations() {
    if (translator_) return;
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_ko"), folder) ||
        !QCoreApplication::installTranslator(translator.get())) {
        static bool told = false;
        if (!told)
            std::cerr << "Tabwell: Qt's Korean texts (qtbase_ko.qm) are missing in "
                      << folder.toStdString() << "; Qt's own dialogs speak English\n";
        told = true;
        return;
    }
    translator_ = std::move(translator);
}

QWidget& QtUi::MainForm() {
    EnsureApplication();
    return *mainForm_;
}

Answer QtUi::Message(const std::string& caption, const std::string& text, Icon icon,
                     Buttons buttons) {
    EnsureApplication();
    QMessageBox::Icon qtIcon = QMessageBox::NoIcon;
    switch (icon) {
    case Icon::None:
        qtIcon = QMessageBox::NoIcon;
        break;
    case Icon::Information:
        qtIcon = QMessageBox::Information;
        break;
    case Icon::Warning:
        qtIcon = QMessageBox::Warning;
        break;
    case Icon::Error:
        qtIcon = QMessageBox::Critical;
        break;
    case Icon::Question:
        qtIcon = QMessageBox::Question;
        break;
    }
    QMessageBox::StandardButtons standard = QMessageBox::Ok;
    QMessageBox::StandardButton first = QMessageBox::Ok;
    Answer fallback = Answer::Ok;
    if (buttons == Buttons::YesNo) {
        standard = QMessageBox::Yes | QMessageBox::No;
        first = QMessageBox::Yes;
        fallback = Answer::No;
    } else if (buttons == Buttons::OkCancel) {
        standard = QMessageBox::Ok | QMessageBox::Cancel;
        fallback = Answer::Cancel;
    }
    // No parent: the main form is hidden and may be disabled by a progress window.
    QMessageBox box(qtIcon, ToQt(caption), DisplayText(text), standard);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(first);
    // The user's system speaks Korean: the buttons as a Korean Windows names them.
    const std::pair<QMessageBox::StandardButton, const char*> names[] = {
        {QMessageBox::Yes, "예(&Y)"},
        {QMessageBox::No, "아니요(&N)"},
        {QMessageBox::Ok, "확인"},
        {QMessageBox::Cancel, "취소"}};
    for (const auto& [button, name] : names)
        if (QAbstractButton* b = box.button(button)) b->setText(QString::fromUtf8(name));
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return fallback;
    }
}

std::optional<std::string> QtUi::RunFileDialog(const FileDialog& dialog, bool save) {
    EnsureApplication();
    QString title = ToQt(dialog.title);
    if (title.isEmpty())
        title = save ? QStringLiteral("다른 이름으로 저장") : QStringLiteral("열기");
    QFileDialog box(nullptr, title);
    box.setObjectName(ToQt(dialog.component));
    // Qt's own dialog: it honours every option below on every desktop.
    box.setOption(QFileDialog::DontUseNativeDialog);
    // Asking before an existing file is replaced is the job's business.
    box.setOption(QFileDialog::DontConfirmOverwrite);
    box.setOption(QFileDialog::HideNameFilterDetails);
    box.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    box.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = QtNameFilters(dialog.filter);
    if (!filters.isEmpty()) box.setNameFilters(filters);
    QString suffix = ToQt(dialog.defaultExt);
    if (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
    box.setDefaultSuffix(suffix);

    const std::filesystem::path proposed(dialog.fileName);
    box.setDirectory(DialogFolder(dialog));
    if (proposed.has_filename()) box.selectFile(ToQt(proposed.filename().string()));

    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return std::nullopt;
    const std::string chosen =
        WithDefaultExt(QFileInfo(box.selectedFiles().constFirst()).absoluteFilePath().toStdString(),
                       suffix.toStdString());
    RememberFolder(dialog, chosen);
    return chosen;
}

std::optional<std::string> QtUi::SaveFile(const FileDialog& dialog) {
    return RunFileDialog(dialog, true);
}

std::optional<std::string> QtUi::OpenFile(const FileDialog& dialog) {
    return RunFileDialog(dialog, false);
}

std::unique_ptr<ProgressWindow> QtUi::OpenProgress() {
    return std::make_unique<QtProgress>(MainForm());
}

void QtUi::ReportError(const std::string& message) {
    std::cerr << "Tabwell: " << ConsoleLine(message) << std::endl;
    try {
        Message("Tabwell", message, Icon::Error, Buttons::Ok);
    } catch (const std::exception& e) {
        std::cerr << "Tabwell: " << ConsoleLine(e.what()) << std::endl;
    }
}

} // namespace tw::ui

extern "C" void tabwell_make_qt_ui(std::unique_ptr<tw::ui::Ui>& ui) {
    ui = std::make_unique<tw::ui::QtUi>();
}
