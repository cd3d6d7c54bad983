// The FTP windows as an operator drives them, against a real FTP server on
// 127.0.0.1: the fast-connect dialog, the FTP files window's browsing, plan
// file list and schedule rows, and the plans window sending a plan to two
// simulated boxes, which fetch it over HTTP and its files over FTP.
#include "appharness.h"
#include "base/clock.h"
#include "boxsimulator.h"
#include "config/forms.h"
#include "config/settings.h"
#include "console/boxlists.h"
#include "console/filesystem.h"
#include "ftp/ftpFastconnect.h"
#include "ftp/ftpList.h"
#include "ftp/ftpfile.h"
#include "ftpfixtures.h"
#include "link/cmd.h"
#include "link/fleetstatus.h"
#include "registry/MacGroup.h"
#include "testutil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using GuiUtil::child;
using GuiUtil::click;

void type(QLineEdit *edit, const QString &text)
{
    GuiUtil::type(edit, text);
}

void typeInCombo(QComboBox *combo, const QString &text)
{
    GuiUtil::type(combo->lineEdit(), text);
}

using GuiUtil::checkRow;
using GuiUtil::doubleClickRow;
using GuiUtil::rowNamed;
using GuiUtil::rowRect;

void checkListItem(QListWidget *list, int row)
{
    GuiUtil::checkItem(list, row);
}

// F8 in the FTP files window, which must be the active window for it.
void openFastConnect(TForm7 *files, TForm8 *fast)
{
    files->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == files, 5000);
    QTest::keyClick(files, Qt::Key_F8);
    QVERIFY(fast->isVisible());
}

bool idle(TForm7 *files)
{
    return QTest::qWaitFor([&] { return !files->ftpClient().isBusy(); }, 20000);
}

} // namespace

class TestFtpWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fastConnectRules();
    void browseAndComposePlan();
    void planSentToBoxes();
    void accountsKeptInFtpIni();

private:
    QTemporaryDir m_root;
    std::unique_ptr<FtpServerProcess> m_server;
};

void TestFtpWindows::initTestCase()
{
    QVERIFY(m_root.isValid());
    const QDir root(m_root.path());
    QVERIFY(root.mkpath(QStringLiteral("pub/video")));
    QVERIFY(root.mkpath(QStringLiteral("节目")));
    TestUtil::writeFile(root.filePath(QStringLiteral("pub/video/clip one.mpg")), QByteArray(3000, 'a'));
    TestUtil::writeFile(root.filePath(QStringLiteral("pub/video/b.mpg")), QByteArray(500, 'b'));
    TestUtil::writeFile(root.filePath(QStringLiteral("节目/广告.mpg")), QByteArray(777, 'c'));
    m_server = std::make_unique<FtpServerProcess>(m_root.path());
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
}

void TestFtpWindows::fastConnectRules()
{
    AppHarness h;
    QVERIFY(h.start());
    TForm7 *files = h.forms().form7;
    TForm8 *fast = h.forms().form8;
    files->show();
    QVERIFY(QTest::qWaitForWindowExposed(files));

    // F8 opens the dialog with its defaults.
    openFastConnect(files, fast);
    QCOMPARE(child<QLineEdit>(fast, "ld_Port")->text(), QStringLiteral("21"));
    QCOMPARE(child<QLineEdit>(fast, "ld_PassWord")->text(), QStringLiteral("qorvel58"));
    QVERIFY(fast->windowFlags() & Qt::WindowStaysOnTopHint);

    // Anonymous: the check box fills the fields, typing clears it.
    QCheckBox *anonymous = child<QCheckBox>(fast, "cb_Anonymous");
    QTest::mouseClick(anonymous, Qt::LeftButton, {}, QPoint(4, anonymous->height() / 2));
    QCOMPARE(child<QLineEdit>(fast, "ld_UserID")->text(), QStringLiteral("anonymous"));
    QCOMPARE(child<QLineEdit>(fast, "ld_PassWord")->text(), QString::fromLatin1(TForm8::kAnonymousPassword));
    QTest::keyClicks(child<QLineEdit>(fast, "ld_Dir"), QStringLiteral("pub/video"));
    QVERIFY(!anonymous->isChecked());

    // "连接" with an empty user logs in anonymously, whatever the password
    // field holds; the folder gets its leading '/'.
    type(child<QLineEdit>(fast, "ld_Host"), QStringLiteral("127.0.0.1"));
    type(child<QLineEdit>(fast, "ld_Port"), QString::number(m_server->port()));
    type(child<QLineEdit>(fast, "ld_UserID"), QString());
    type(child<QLineEdit>(fast, "ld_PassWord"), QStringLiteral("typed"));
    click(fast, "ToolButton1");
    QVERIFY(!fast->isVisible());
    QCOMPARE(child<QLineEdit>(fast, "ld_Dir")->text(), QStringLiteral("/pub/video"));
    QVERIFY(idle(files));
    QCOMPARE(files->currentAccount().user, QStringLiteral("anonymous"));
    QCOMPARE(files->currentAccount().password, QString::fromLatin1(TForm8::kAnonymousPassword));
    QCOMPARE(files->currentAccount().dir, QStringLiteral("/pub/video"));
    QCOMPARE(files->currentAccount().name, QStringLiteral("127.0.0.1"));
    auto *list = child<QTreeWidget>(files, "lv_FtpFileList");
    QVERIFY(rowNamed(list, QStringLiteral("clip one.mpg")));
    QCOMPARE(fast->runHistory().size(), 1);
    // The reconnect item heads the menu.
    QCOMPARE(files->connectMenu()->actions().first()->text(), QStringLiteral("重新连接127.0.0.1"));

    // Empty port: 21; "abc": 0. Each typed connect adds a history entry.
    openFastConnect(files, fast);
    type(child<QLineEdit>(fast, "ld_Host"), QStringLiteral("127.0.0.1"));
    type(child<QLineEdit>(fast, "ld_Port"), QString());
    click(fast, "ToolButton1");
    QCOMPARE(files->currentAccount().port, 21);
    QVERIFY(idle(files));
    openFastConnect(files, fast);
    type(child<QLineEdit>(fast, "ld_Host"), QStringLiteral("127.0.0.1"));
    type(child<QLineEdit>(fast, "ld_Port"), QStringLiteral("abc"));
    click(fast, "ToolButton1");
    QCOMPARE(files->currentAccount().port, 0);
    QVERIFY(idle(files));
    QCOMPARE(fast->runHistory().size(), 3);
    QVERIFY(child<QStatusBar>(files, "stb_FileList")->currentMessage().startsWith(QLatin1String("Err:")));

    // Picking a history entry and connecting adds nothing; the folder is
    // the field's, not the entry's.
    openFastConnect(files, fast);
    QComboBox *history = child<QComboBox>(fast, "cb_History");
    history->setFocus();
    QTest::keyClick(history, Qt::Key_Down); // the first entry
    QCOMPARE(child<QLineEdit>(fast, "ld_Port")->text(), QString::number(m_server->port()));
    type(child<QLineEdit>(fast, "ld_Dir"), QStringLiteral("/节目"));
    click(fast, "ToolButton1");
    QVERIFY(idle(files));
    QCOMPARE(fast->runHistory().size(), 3);
    QVERIFY(rowNamed(list, QStringLiteral("广告.mpg")));

    // "保存": a port that is not a number is refused; an empty user is
    // stored empty.
    openFastConnect(files, fast);
    // Enter in the history box adds no entry: the box and the run history
    // stay in step, so a pick loads the account it shows.
    typeInCombo(history, QStringLiteral("typed only"));
    QTest::keyClick(history->lineEdit(), Qt::Key_Return);
    QCOMPARE(history->count(), int(fast->runHistory().size()));
    type(child<QLineEdit>(fast, "ld_Port"), QStringLiteral("x1"));
    click(fast, "ToolButton2");
    QCOMPARE(h.prompter.asked.last().text, QStringLiteral("'x1' is not a valid integer value"));
    const int menuItems = int(files->connectMenu()->actions().size());
    type(child<QLineEdit>(fast, "ld_Port"), QString::number(m_server->port()));
    type(child<QLineEdit>(fast, "ld_Host"), QStringLiteral("127.0.0.1"));
    type(child<QLineEdit>(fast, "ld_UserID"), QString());
    typeInCombo(history, QStringLiteral("测试服务器"));
    click(fast, "ToolButton2");
    QVERIFY(fast->isVisible());
    QCOMPARE(files->connectMenu()->actions().size(), menuItems + 1);
    QCOMPARE(files->accountHistory().last().user, QString());
    QCOMPARE(files->accountHistory().last().name, QStringLiteral("测试服务器"));
    // A password the file cannot hold is refused at once.
    type(child<QLineEdit>(fast, "ld_PassWord"), QStringLiteral("a,b"));
    click(fast, "ToolButton2");
    QVERIFY(h.prompter.asked.last().text.startsWith(QLatin1String("This account cannot be remembered")));
    QCOMPARE(files->connectMenu()->actions().size(), menuItems + 1);
    click(fast, "ToolButton3");
    QVERIFY(!fast->isVisible());

    // Removing a history entry.
    openFastConnect(files, fast);
    history->setFocus();
    QTest::keyClick(history, Qt::Key_Down);
    click(fast, "sb_DelHistory");
    QCOMPARE(fast->runHistory().size(), 2);
    QCOMPARE(history->count(), 2);
}

void TestFtpWindows::browseAndComposePlan()
{
    AppHarness h;
    QVERIFY(h.start());
    TForm7 *files = h.forms().form7;
    files->show();
    QVERIFY(QTest::qWaitForWindowExposed(files));
    host_info account;
    account.name = QStringLiteral("test");
    account.host = QStringLiteral("127.0.0.1");
    account.port = m_server->port();
    account.user = QStringLiteral("op");
    account.password = QStringLiteral("secret");
    files->ConnectAccount(account);
    QVERIFY(idle(files));
    auto *list = child<QTreeWidget>(files, "lv_FtpFileList");
    // At the root: "Upper Folder" points to "/", folders are listed with their paths.
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("Upper Folder"));
    QCOMPARE(list->topLevelItem(0)->text(4), QStringLiteral("/"));
    QTreeWidgetItem *pub = rowNamed(list, QStringLiteral("pub"));
    QVERIFY(pub);
    QCOMPARE(pub->text(1), QStringLiteral("<DIR>"));
    QCOMPARE(pub->text(4), QStringLiteral("/pub"));
    auto *folders = child<QComboBox>(files, "cb_FtpDirectory");
    QCOMPARE(GuiUtil::entries(folders), QStringList({QStringLiteral("/pub"), QStringLiteral("/节目")}));

    // Double-click into /pub, then into /pub/video: "Upper Folder" leads back.
    doubleClickRow(list, pub);
    QVERIFY(idle(files));
    doubleClickRow(list, rowNamed(list, QStringLiteral("video")));
    QVERIFY(idle(files));
    QCOMPARE(list->topLevelItem(0)->text(4), QStringLiteral("/pub/"));
    QCOMPARE(rowNamed(list, QStringLiteral("b.mpg"))->text(4), QStringLiteral("/pub/video/b.mpg"));
    QCOMPARE(folders->placeholderText(), QStringLiteral("/pub/video"));

    // A header click sorts by that column.
    GuiUtil::clickHeader(list, 1);
    QCOMPARE(GuiUtil::column(list, 1), QStringList({"3000", "500", "<DIR>"}));
    GuiUtil::clickHeader(list, 0);
    QCOMPARE(GuiUtil::column(list, 0), QStringList({"b.mpg", "clip one.mpg", "Upper Folder"}));

    // "=>" with the checked rows; folders never go in.
    checkRow(list, rowNamed(list, QStringLiteral("clip one.mpg")));
    checkRow(list, rowNamed(list, QStringLiteral("Upper Folder")));
    click(files, "sb_Leadin");
    auto *plan = child<QTreeWidget>(files, "lv_PlanFileList");
    // The address is shown without its password and kept with it.
    const QString prefix = QStringLiteral("ftp://op:****@127.0.0.1:%1").arg(m_server->port());
    QCOMPARE(GuiUtil::column(plan, 0), QStringList({"clip one.mpg"}));
    QCOMPARE(GuiUtil::column(plan, 1), QStringList({prefix + "/pub/video/clip one.mpg"}));
    QCOMPARE(plan->topLevelItem(0)->data(1, Qt::UserRole).toString(),
             QStringLiteral("ftp://op:secret@127.0.0.1:%1/pub/video/clip one.mpg").arg(m_server->port()));
    click(files, "sb_LeadinAll");
    QCOMPARE(GuiUtil::column(plan, 0), QStringList({"clip one.mpg", "b.mpg", "clip one.mpg"}));

    // Up from the first row goes to the bottom, down from the last to the top.
    QTest::mouseClick(plan->viewport(), Qt::LeftButton, {}, rowRect(plan, plan->topLevelItem(1)).center());
    click(files, "sb_Up");
    QCOMPARE(GuiUtil::column(plan, 0), QStringList({"b.mpg", "clip one.mpg", "clip one.mpg"}));
    click(files, "sb_Up");
    QCOMPARE(GuiUtil::column(plan, 0), QStringList({"clip one.mpg", "clip one.mpg", "b.mpg"}));
    click(files, "sb_Down");
    QCOMPARE(GuiUtil::column(plan, 0), QStringList({"b.mpg", "clip one.mpg", "clip one.mpg"}));
    QCOMPARE(plan->currentItem()->text(0), QStringLiteral("b.mpg"));

    // Up a folder with the button, into the Chinese one through the folder box.
    click(files, "sb_UpperFolder");
    QVERIFY(idle(files));
    QCOMPARE(folders->placeholderText(), QStringLiteral("/pub"));
    click(files, "sb_UpperFolder");
    QVERIFY(idle(files));
    folders->setFocus();
    QTest::keyClick(folders, Qt::Key_End);
    QVERIFY(idle(files));
    QCOMPARE(folders->placeholderText(), QStringLiteral("/节目"));
    checkRow(list, rowNamed(list, QStringLiteral("广告.mpg")));
    click(files, "sb_Leadin");
    QCOMPARE(GuiUtil::column(plan, 1).last(), prefix + QStringLiteral("/%E8%8A%82%E7%9B%AE/%E5%B9%BF%E5%91%8A.mpg"));

    // Schedule rows: a day is needed, clashes are refused, then rows go in
    // with every plan file.
    const QString title = files->windowTitle();
    click(files, "sb_FtpSchdAdd");
    QCOMPARE(h.prompter.asked.last().text, QStringLiteral("Pls. Choose a right date to perform it!"));
    QCOMPARE(h.prompter.asked.last().title, title);
    auto *days = child<QListWidget>(files, "clb_WeekIndex");
    checkListItem(days, 1);
    click(files, "sb_FtpSchdAdd");
    auto *schedule = child<QTreeWidget>(files, "lv_Schedule");
    QCOMPARE(schedule->topLevelItemCount(), 1);
    QCOMPARE(schedule->topLevelItem(0)->text(0), QStringLiteral("Media [08:00~22:00]"));
    QCOMPARE(schedule->topLevelItem(0)->text(5), QStringLiteral("YES"));
    QCOMPARE(files->scheduleRows().first().files.size(), 4);
    // Clicking into an hour box and typing replaces its digits.
    QApplication::setActiveWindow(files);
    QVERIFY(QTest::qWaitForWindowActive(files));
    QLineEdit *startHour = child<QComboBox>(files, "cb_StHour")->lineEdit();
    QTest::mouseClick(startHour, Qt::LeftButton);
    QTRY_COMPARE(startHour->selectedText(), startHour->text());
    QTest::keyClicks(startHour, "10");
    QCOMPARE(startHour->text(), QStringLiteral("10"));
    typeInCombo(child<QComboBox>(files, "cb_StHour"), QStringLiteral("09"));
    typeInCombo(child<QComboBox>(files, "cb_EndHour"), QStringLiteral("23"));
    click(files, "sb_FtpSchdAdd");
    QCOMPARE(h.prompter.asked.last().text, QStringLiteral("Pls. Fill in Correct StartTime and EndTime"));
    typeInCombo(child<QComboBox>(files, "cb_StHour"), QStringLiteral("x"));
    click(files, "sb_FtpSchdAdd");
    QCOMPARE(h.prompter.asked.last().text, QStringLiteral("'x' is not a valid integer value"));
    QCOMPARE(schedule->topLevelItemCount(), 1);

    // Hand-over: a box is needed; repeated plan rows go first.
    click(files, "sb_Validation");
    QCOMPARE(h.prompter.asked.last().text, QStringLiteral("Warning: Not selected an effective box"));
    QCOMPARE(GuiUtil::column(plan, 0), QStringList({"b.mpg", "clip one.mpg", "clip one.mpg", "广告.mpg"}));
    // Delete checked, then all.
    checkRow(plan, plan->topLevelItem(0));
    click(files, "sb_DelChecked");
    QCOMPARE(GuiUtil::column(plan, 0), QStringList({"clip one.mpg", "clip one.mpg", "广告.mpg"}));
    click(files, "sb_DelAll");
    QCOMPARE(plan->topLevelItemCount(), 0);

    // Disconnect empties the file list; Up then says the link is closed.
    click(files, "ToolButton2");
    QCOMPARE(list->topLevelItemCount(), 0);
    QVERIFY(idle(files));
    click(files, "sb_UpperFolder");
    QCOMPARE(child<QStatusBar>(files, "stb_FileList")->currentMessage(),
             QStringLiteral("The connection is being closed"));
}

void TestFtpWindows::planSentToBoxes()
{
    ManualClock serverClock(QDateTime(QDate::currentDate(), QTime(0, 30))); // outlives the program
    AppHarness h;
    h.contentPeerLimit = 0;
    QVERIFY(h.start());
    // Two boxes online.
    SimulatorOptions options = h.boxOptions();
    QDateTime boxClock;
    options.clock = [&boxClock] { return boxClock; };
    BoxSimulator boxes(2, options);
    QVERIFY(h.connectBoxes(boxes, 2));
    QDir().mkpath(h.context().settings.contentRoot + QStringLiteral("filesys"));

    TForm7 *files = h.forms().form7;
    TForm9 *plans = h.forms().form9;
    files->show();
    QVERIFY(QTest::qWaitForWindowExposed(files));
    BoxLists::PickList(files->pickGroups(), files->pickBoxes(), h.registry(), BoxLists::PickRefresh);
    host_info account;
    account.host = QStringLiteral("127.0.0.1");
    account.port = m_server->port();
    account.dir = QStringLiteral("/pub/video");
    account.name = QStringLiteral("test");
    files->ConnectAccount(account);
    QVERIFY(idle(files));
    click(files, "sb_LeadinAll");
    files->ConnectAccount([&] {
        host_info chinese = account;
        chinese.dir = QStringLiteral("/节目");
        return chinese;
    }());
    QVERIFY(idle(files));
    click(files, "sb_LeadinAll");
    auto *days = child<QListWidget>(files, "clb_WeekIndex");
    checkListItem(days, 1);
    checkListItem(days, 5);
    click(files, "sb_FtpSchdAdd");
    typeInCombo(child<QComboBox>(files, "cb_StHour"), QStringLiteral("08"));
    typeInCombo(child<QComboBox>(files, "cb_EndHour"), QStringLiteral("23"));
    child<QRadioButton>(files, "rb_Once")->click();
    click(files, "sb_FtpSchdAdd");
    QCOMPARE(child<QTreeWidget>(files, "lv_Schedule")->topLevelItemCount(), 2);
    auto *pick = files->pickBoxes();
    QCOMPARE(pick->topLevelItemCount(), 2);
    checkRow(pick, pick->topLevelItem(0));
    checkRow(pick, pick->topLevelItem(1));
    click(files, "sb_Validation");
    QVERIFY(plans->isVisible());

    // What the plans window shows: both boxes checked, the files once, the
    // Monday slots merged at 08:00.
    auto *macs = child<QListWidget>(plans, "clb_MacAdd");
    QCOMPARE(GuiUtil::entries(macs), QStringList({BoxSimulator::macFor(0), BoxSimulator::macFor(1)}));
    QCOMPARE(GuiUtil::column(child<QTreeWidget>(plans, "lv_Download"), 0),
             QStringList({"b.mpg", "clip one.mpg", "广告.mpg"}));
    auto *monday = child<QTreeWidget>(plans, "lv_Day1");
    // The second row starts at the same minute: one slot, the first row's
    // end and kind, the files of both.
    QCOMPARE(GuiUtil::column(monday, 0), QStringList({"08:00", "", "", "", "", ""}));
    QCOMPARE(GuiUtil::column(monday, 1), QStringList({"22:00", "", "", "", "", ""}));
    QCOMPARE(GuiUtil::column(monday, 2), QStringList({"Loop", "", "", "", "", ""}));
    QCOMPARE(GuiUtil::column(monday, 3),
             QStringList({"b.mpg", "clip one.mpg", "广告.mpg", "b.mpg", "clip one.mpg", "广告.mpg"}));
    QCOMPARE(child<QTreeWidget>(plans, "lv_Day0")->topLevelItemCount(), 0);
    // Unchecking by name unchecks the MAC too.
    auto *names = child<QListWidget>(plans, "clb_BoxName");
    child<QTabWidget>(plans, "PageControl1")->setCurrentIndex(0);
    checkListItem(names, 1);
    QCOMPARE(macs->item(1)->checkState(), Qt::Unchecked);
    checkListItem(names, 1);
    QCOMPARE(macs->item(1)->checkState(), Qt::Checked);

    // Clicking into a time box and typing replaces its digits.
    QApplication::setActiveWindow(plans);
    QVERIFY(QTest::qWaitForWindowActive(plans));
    QLineEdit *startHour = child<QComboBox>(plans, "cbStartHour")->lineEdit();
    QTest::mouseClick(startHour, Qt::LeftButton);
    QTRY_COMPARE(startHour->selectedText(), startHour->text());
    QTest::keyClicks(startHour, "05");
    QCOMPARE(startHour->text(), QStringLiteral("05"));
    // Times out of order are refused, nothing written.
    typeInCombo(child<QComboBox>(plans, "cbStartHour"), QStringLiteral("05"));
    typeInCombo(child<QComboBox>(plans, "cbEndHour"), QStringLiteral("04"));
    click(plans, "sb_Send");
    QCOMPARE(h.prompter.asked.last().text,
             QStringLiteral("Pls. Fill in Correct PlanTime\nThe download must start before it ends."));
    QCOMPARE(h.prompter.asked.last().title, QStringLiteral("Ftp列表"));
    QVERIFY(QDir(h.context().settings.xmlDir).entryList(QDir::Files).isEmpty());

    // Today 00:00 to 01:00, playing from 02:00: valid on any day.
    typeInCombo(child<QComboBox>(plans, "cbStartHour"), QStringLiteral("00"));
    typeInCombo(child<QComboBox>(plans, "cbEndHour"), QStringLiteral("01"));
    typeInCombo(child<QComboBox>(plans, "cb_ActivateHour"), QStringLiteral("02"));
    boxClock = QDateTime(QDate::currentDate(), QTime(0, 30));
    // At 00:30 the window has opened: the operator is told, and No sends nothing.
    h.app->setClock(serverClock);
    h.prompter.answerMessage(Prompter::Button::No);
    click(plans, "sb_Send");
    QVERIFY(h.prompter.asked.last().text.contains(QLatin1String("which has passed")));
    QVERIFY(QDir(h.context().settings.xmlDir).entryList(QDir::Files).isEmpty());
    QSignalSpy done0(boxes.box(0), &SimulatedBox::planFinished);
    QSignalSpy done1(boxes.box(1), &SimulatedBox::planFinished);
    click(plans, "sb_Send"); // Yes
    QVERIFY(!child<QToolButton>(plans, "sb_Send")->isEnabled());
    const PlanWriteResult &written = plans->lastPlan();
    QVERIFY2(written.ok, qPrintable(written.error));
    QCOMPARE(written.files.size(), 3); // Monday, Friday, the plan
    QTRY_COMPARE_WITH_TIMEOUT(done0.count(), 1, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(done1.count(), 1, 30000);

    const QMap<QString, qint64> sizes{
        {QStringLiteral("b.mpg"), 500}, {QStringLiteral("clip one.mpg"), 3000}, {QStringLiteral("广告.mpg"), 777}};
    for (SimulatedBox *box : boxes.boxes()) {
        QCOMPARE(box->received().last(), written.command.toLatin1());
        QCOMPARE(box->plan(), TestUtil::readFile(written.planPath));
        QCOMPARE(box->planDays().size(), 2);
        QCOMPARE(box->planDays()[0].first, QStringLiteral("1.xml"));
        QCOMPARE(box->planDays()[1].first, QStringLiteral("5.xml"));
        QCOMPARE(box->planDownloads().size(), 3);
        for (const PlanDownload &file : box->planDownloads())
            QVERIFY2(file.received == sizes.value(file.name), qPrintable(file.name + QLatin1Char(' ') + file.error));
        // The fleet status counts the plan's files.
        const FleetStatus::BoxStatus state = h.context().fleet->status(box->profile().mac);
        QCOMPARE(state.filesTotal, 3);
        QTRY_COMPARE(int(h.context().fleet->status(box->profile().mac).transfer), int(FleetStatus::Transfer::Ready));
    }

    // "发送" stays off until the window is shown again.
    files->show();
    click(files, "sb_Validation");
    QVERIFY(!child<QToolButton>(plans, "sb_Send")->isEnabled());
    click(plans, "sb_Close");
    click(files, "sb_Validation");
    QVERIFY(child<QToolButton>(plans, "sb_Send")->isEnabled());

    // The box reports its plan's state as a file it uploads.
    QSignalSpy lines(boxes.box(0), &SimulatedBox::lineReceived);
    h.context().cmd->SendBoxCommand(CMD_FTPSTATUS, BoxSimulator::macFor(0));
    const QString status = h.context().settings.contentRoot + QStringLiteral("filesys/FtpStatus_") +
                           QString(BoxSimulator::macFor(0)).replace(QLatin1Char(':'), QLatin1Char('-')) +
                           QStringLiteral(".xml");
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(status); }, 20000));
    QCOMPARE(TestUtil::readFile(status), TestUtil::readFile(written.planPath));
    // The file-system window lists it and decodes the box's progress.
    TForm10 *boxFiles = h.forms().form10;
    boxFiles->show();
    QVERIFY(QTest::qWaitForWindowExposed(boxFiles));
    auto *fileList = child<QTreeWidget>(boxFiles, "lv_File");
    QTRY_COMPARE(fileList->topLevelItemCount(), 1);
    QCOMPARE(GuiUtil::column(fileList, 0), QStringList({"FtpStatus.xml"}));
    QCOMPARE(GuiUtil::column(fileList, 3), QStringList({status}));
    doubleClickRow(fileList, fileList->topLevelItem(0));
    auto *decoded = child<QTreeWidget>(boxFiles, "lv_DecodeFile");
    QTRY_COMPARE(decoded->topLevelItemCount(), 3);
    QCOMPARE(GuiUtil::column(decoded, 0), QStringList({"b.mpg", "clip one.mpg", "广告.mpg"}));
    QCOMPARE(GuiUtil::column(decoded, 1), QStringList({"Finished", "Finished", "Finished"}));
}

void TestFtpWindows::accountsKeptInFtpIni()
{
    AppHarness h;
    QVERIFY(h.start());
    const QString ftpIni = h.context().settings.ftpFile;
    host_info a;
    a.name = QStringLiteral("广告服务器");
    a.host = QStringLiteral("127.0.0.1");
    a.port = m_server->port();
    a.user = QStringLiteral("op");
    a.password = QStringLiteral("secret");
    a.dir = QStringLiteral("/pub");
    h.forms().form7->AddAccountHistory(a);
    h.app.reset();
    QVERIFY(QFile::exists(ftpIni));
    QVERIFY(!(QFile(ftpIni).permissions() & (QFile::ReadGroup | QFile::ReadOther)));
    QVERIFY(h.start());
    QCOMPARE(h.forms().form7->accountHistory(), QList<host_info>({a}));
    QMenu *menu = h.forms().form7->connectMenu();
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(menu->actions().at(1)->text(), a.name);
    // Picking the remembered account in the connect menu connects to it.
    TForm7 *files = h.forms().form7;
    files->show();
    QVERIFY(QTest::qWaitForWindowExposed(files));
    QTimer::singleShot(0, [&] {
        QMenu *open = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(open);
        QTest::mouseClick(open, Qt::LeftButton, {}, open->actionGeometry(open->actions().at(1)).center());
    });
    click(files, "ToolButton1");
    QVERIFY(idle(files));
    QCOMPARE(files->currentAccount(), a);
    QVERIFY(rowNamed(child<QTreeWidget>(files, "lv_FtpFileList"), QStringLiteral("video")));
    // A run that adds nothing leaves the file alone.
    const QByteArray before = TestUtil::readFile(ftpIni);
    QFile::setPermissions(ftpIni, QFile::ReadOwner);
    h.app.reset();
    QCOMPARE(TestUtil::readFile(ftpIni), before);
}

QTEST_MAIN(TestFtpWindows)
#include "tst_ftpwindows.moc"
