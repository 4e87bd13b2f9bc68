#include "core/settings/registry.h"
#include "support/dialogs/dialog_driver.h"
#include "widgets/controls/editable_list.h"
#include "widgets/controls/status_controls.h"
#include "widgets/window_placement.h"
#include "widgets/zov_dialog.h"
#include "widgets/zov_wnd.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest/qtestkeyboard.h>
#include <QtTest/qtestmouse.h>
#include <gtest/gtest.h>

namespace {

struct ListDlg : CZovDialog {
    ListDlg()
    {
        for (const char* name : {"Resistance", "Damping", "Frequency"})
            list->AddRow({name, "10", "20"});
        list->SetReadOnlyColumns({0});
        list->AddReadOnlyCells({{1, 1}});
        list->AddRowColors(Qt::black, Qt::green);
        Body().Add("list", list);
        auto* status = new CStatusEdit;
        status->SetText("Battery 9.1 V");
        status->SetAlarm(true);
        Body().Add("status", status);
    }

    CMyListCtrl2* list = new CMyListCtrl2({"Name", "Value", "Max"});
};

struct EditableList : testing::Test {
    QRect CellRect(int row, int column) { return list.visualRect(list.model()->index(row, column)); }
    QLineEdit* Editor() { return qobject_cast<QLineEdit*>(dialog.focusWidget()); }

    bool ClickOpensEditor(int row, int column)
    {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CellRect(row, column).center());
        return Editor() != nullptr;
    }

    ListDlg dialog;
    CMyListCtrl2& list = *dialog.list;
    DialogDriver ui{dialog};
};

TEST_F(EditableList, ReadOnlyCellsAreOnlySelected)
{
    EXPECT_FALSE(ClickOpensEditor(2, 0));
    EXPECT_EQ(list.currentIndex().row(), 2);
    const QImage shown = list.viewport()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(CellRect(0, 1).center()), Qt::green);
    EXPECT_EQ(shown.pixelColor(CellRect(1, 1).center()), Qt::white);

    EXPECT_FALSE(ClickOpensEditor(1, 1));
    ui.Press(Qt::Key_7);
    EXPECT_FALSE(Editor());
    EXPECT_TRUE(ClickOpensEditor(1, 2));
    ui.Screenshot("editable_list");
}

TEST_F(EditableList, EnterKeepsAndEscapeDiscardsWithoutClosingTheDialog)
{
    const auto edit = [&](const char* text, Qt::Key end) {
        ui.Press(Qt::Key_2);
        ASSERT_TRUE(Editor());
        QTest::keyClicks(Editor(), text);
        ui.Press(end);
    };
    ClickOpensEditor(0, 0);
    edit("33", Qt::Key_Escape);
    edit("20", Qt::Key_Return);
    EXPECT_FALSE(list.IsModified());
    edit("44", Qt::Key_Return);
    EXPECT_EQ(list.CellText(0, 2), "44");
    EXPECT_TRUE(list.IsModified() && ui.IsOpen());
}

TEST(WindowPlacement, ComesBackOnlyWhenKeptAndWhereItCanBeSeen)
{
    QMdiArea area;
    area.resize(700, 500);
    area.show();
    QWidget topLevel;
    for (QWidget* window : std::initializer_list<QWidget*>{&topLevel, area.addSubWindow(new QWidget)}) {
        const std::string name = window->isWindow() ? "MainWnd" : "LogWnd";
        EXPECT_FALSE(CWndPlacement().RestoreWindow(name, *window));

        const QRect place(40, 50, 300, 200);
        window->show();
        window->setGeometry(place);
        window->showMaximized();
        CWndPlacement().StoreWindow(name, *window);
        EXPECT_EQ(GetRegProfileInt("WindowsPosition", name, "right", 0), 340);

        window->showNormal();
        window->setGeometry(1, 1, 200, 100);
        SetKeepWindowPositions(false);
        EXPECT_FALSE(CWndPlacement().RestoreWindow(name, *window));
        SetKeepWindowPositions(true);
        EXPECT_TRUE(CWndPlacement().RestoreWindow(name, *window));
        EXPECT_TRUE(window->isMaximized());
        window->showNormal();
        EXPECT_EQ(window->geometry(), place) << name;

        // Off every screen a frame stays where it is; a frame inside another is brought back within it.
        WriteRegProfileInt("WindowsPosition", name, "left", 9000);
        WriteRegProfileInt("WindowsPosition", name, "right", 9300);
        if (window->isWindow()) {
            EXPECT_FALSE(CWndPlacement().RestoreWindow(name, *window));
        } else {
            WriteRegProfileInt("WindowsPosition", name, "bottom", 900);
            EXPECT_TRUE(CWndPlacement().RestoreWindow(name, *window));
            window->showNormal();
            EXPECT_TRUE(window->parentWidget()->rect().contains(window->geometry()));
            EXPECT_EQ(window->width(), 300);
        }
    }
}

TEST(DisplayWindow, EachVisitOfThePointerStartsWithTheArrow)
{
    CZovWnd window;
    QMouseEvent move(QEvent::MouseMove, QPointF(), QPointF(), Qt::NoButton, {}, {});
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&window, &move);
    window.setCursor(Qt::CrossCursor);
    QCoreApplication::sendEvent(&window, &move);
    EXPECT_EQ(window.cursor().shape(), Qt::CrossCursor);
    QCoreApplication::sendEvent(&window, &leave);
    QCoreApplication::sendEvent(&window, &move);
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
}

} // namespace
