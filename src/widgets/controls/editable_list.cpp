#include "widgets/controls/editable_list.h"

#include "platform/qt_text.h"

#include <QHeaderView>
#include <QItemEditorFactory>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

constexpr int kNarrowestEditable = 5;

QStringList ToQStrings(const std::vector<std::string>& texts)
{
    QStringList list;
    for (const std::string& text : texts)
        list.append(ToQString(text));
    return list;
}

} // namespace

// Colours the cells, and runs Qt's cell editor, which widens with its text up to the list's right edge.
class CMyListCtrl2::CInPlaceEdit : public QStyledItemDelegate {
public:
    explicit CInPlaceEdit(CMyListCtrl2& list) : QStyledItemDelegate(&list), m_list(list) {}

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* edit = static_cast<QLineEdit*>(editor);
        edit->setText(index.data().toString());
        const Qt::Alignment alignment(m_list.headerItem()->textAlignment(index.column()));
        edit->setAlignment((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        QWidget* editor = QItemEditorFactory::defaultFactory()->createEditor(QMetaType::QString, parent);
        editor->setMinimumWidth(m_list.columnWidth(index.column()));
        return editor;
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const QString text = static_cast<QLineEdit*>(editor)->text();
        m_list.m_modified |= text != index.data().toString();
        model->setData(index, text);
    }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto paint = [option](const QColor& text, const QColor& background) {
            option->palette.setColor(QPalette::Text, text);
            option->backgroundBrush = background;
        };
        const QVariant check = index.siblingAtColumn(0).data(Qt::CheckStateRole);
        const auto row = static_cast<std::size_t>(index.row());
        if (check.toInt() == Qt::Checked)
            paint(Qt::yellow, Qt::red);
        else if (!check.isValid() && row < m_list.m_rowColors.size())
            paint(m_list.m_rowColors[row].first, m_list.m_rowColors[row].second);
    }

private:
    CMyListCtrl2& m_list;
};

CMyListCtrl2::CMyListCtrl2(const std::vector<std::string>& columns, QWidget* parent) : QTreeWidget(parent)
{
    SetReportStyle();
    setHeaderLabels(ToQStrings(columns));
    setItemDelegate(new CInPlaceEdit(*this));
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
        connect(bar, &QScrollBar::actionTriggered, this, [this] { setFocus(); });
}

void CMyListCtrl2::SetReportStyle()
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setEditTriggers(NoEditTriggers);
    header()->setSectionsMovable(true);
}

QTreeWidgetItem* CMyListCtrl2::AddRow(const std::vector<std::string>& cells)
{
    auto* item = new QTreeWidgetItem(this, ToQStrings(cells));
    for (int column = 0; column < columnCount(); ++column)
        item->setData(column, Qt::TextAlignmentRole, headerItem()->data(column, Qt::TextAlignmentRole));
    return item;
}

std::string CMyListCtrl2::CellText(int row, int column) const
{
    return FromQString(model()->index(row, column).data().toString());
}

void CMyListCtrl2::AddRowColors(QColor text, QColor background)
{
    m_rowColors.emplace_back(text, background);
    viewport()->update();
}

void CMyListCtrl2::ClearRowColors()
{
    m_rowColors.clear();
    viewport()->update();
}

CMyListCtrl2::Cell CMyListCtrl2::HitTestCell(QPoint point) const
{
    const QModelIndex index = indexAt(point);
    return {index.row(), index.column()};
}

bool CMyListCtrl2::EditCell(int row, int column)
{
    if (m_readOnlyColumns.contains(column) || m_readOnlyCells.contains({row, column}))
        return false;
    EditSubLabel(row, column);
    return true;
}

QLineEdit* CMyListCtrl2::EditSubLabel(int row, int column)
{
    const QModelIndex index = model()->index(row, column);
    if (!index.isValid() || columnWidth(column) < kNarrowestEditable)
        return nullptr;
    QTreeWidgetItem* item = topLevelItem(row);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    setCurrentIndex(index);
    scrollTo(index);
    edit(index, AllEditTriggers, nullptr);
    return qobject_cast<QLineEdit*>(indexWidget(index));
}

void CMyListCtrl2::mousePressEvent(QMouseEvent* event)
{
    const Cell cell = HitTestCell(event->pos());
    if (event->button() != Qt::LeftButton || cell.row < 0 || !EditCell(cell.row, cell.column))
        QTreeWidget::mousePressEvent(event);
}

void CMyListCtrl2::keyPressEvent(QKeyEvent* event)
{
    const int column = event->key() - Qt::Key_0;
    if (column >= 0 && column < std::min(columnCount(), 10) && currentIndex().isValid())
        EditCell(currentIndex().row(), column);
    else
        QTreeWidget::keyPressEvent(event);
}
