#include "dialogs/devices/hot_key_dlg.h"

#include <QFontDatabase>
#include <QPlainTextEdit>

CHotKeyDlg::CHotKeyDlg(const std::string& text, QWidget* parent, const std::string& caption)
    : CZovDialog(caption.empty() ? "Hot Key Description" : caption, parent)
{
    auto& description = Body().Memo("description", text, 24).ReadOnly();
    auto* edit = static_cast<QPlainTextEdit*>(description.Widget());
    edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(84, 'M')));
    CancelButton().Show(false);
    OkButton().MakeDefault();
}
