#include "dialogs/network/debugger_dlg.h"

#include "dialogs/network/screen_text.h"
#include "network/slave_driver.h"
#include "network/status/task_tables.h"
#include "platform/qt_text.h"
#include "widgets/controls/bitmap_edit_ctrl.h"

#include <QFontDatabase>
#include <charconv>

CDebuggerDlg::CDebuggerDlg(CSlaveDriver& driver, QWidget* parent)
    : CZovDialog("Debug", parent), m_driver(driver), m_output(new CBitmapEditCtrl),
      m_worker(*this, "board debugger", [this]() -> BoardWorker::Delivery {
          Request request;
          {
              const std::lock_guard lock(m_mutex);
              if (!m_repeat || m_request.action == Action::None)
                  return {};
              request = m_request;
          }
          const auto output = Read(request);
          return output ? BoardWorker::Delivery([this, shown = *output] { Show(shown); }) : BoardWorker::Delivery();
      })
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    Form& form = Body();
    Form& top = form.Row();
    top.Button("previous", "<<", [this] { Select(PreviousBoard(m_driver.Network().Config(), Selection())); });
    m_title = &top.Label("title", "").Centered();
    top.Button("next", ">>", [this] { Select(NextBoard(m_driver.Network().Config(), Selection())); });

    Form& memory = form.Row();
    m_words = &memory.Number("words", "Read", 1).Range(1, kMaxWords);
    m_address = &memory.Text("address", "32 bits Word (max 350) at Address (in Hex)", "").MaxLength(8).Width(10);
    memory.Button("readNow", "Read Now", [this] { Run(Action::Memory); }).MakeDefault();

    m_heading = &form.Label("heading", "");
    m_output->setReadOnly(true);
    m_output->setFont(font());
    m_output->setMinimumSize(m_output->fontMetrics().horizontalAdvance(QString(112, 'M')), 360);
    m_output->setLineWrapMode(QPlainTextEdit::NoWrap);
    form.Add("output", m_output);

    Form& bottom = form.Row();
    bottom.Button("tasks", "Get Tasks Info", [this] { Run(Action::Tasks); });
    bottom.Button("registers", "Read Special Registers", [this] { Run(Action::Registers); });
    m_autoRepeat = &bottom.Check("autoRepeat", "Auto Repeat", false).OnChange([this] { TakeAutoRepeat(); });
    m_period = &bottom.Number("period", "", 1000).Range(0, std::numeric_limits<int>::max()).Unit("ms");
    m_period->OnChange([this] { TakeAutoRepeat(); });

    OkButton().SetText("Close");
    CancelButton().Show(false);
}

CDebuggerDlg::~CDebuggerDlg()
{
    m_worker.Stop();
}

void CDebuggerDlg::OnInitDialog()
{
    Select({0, 0});
    m_worker.Start();
}

BoardSelection CDebuggerDlg::Selection() const
{
    const std::lock_guard lock(m_mutex);
    return m_request.board;
}

void CDebuggerDlg::Select(BoardSelection board)
{
    board = ClampBoard(m_driver.Network().Config(), board);
    {
        const std::lock_guard lock(m_mutex);
        m_request.board = board;
    }
    m_title->Set(BoardLabel(m_driver.Network().Config(), board));
    m_worker.Wake();
}

void CDebuggerDlg::TakeAutoRepeat()
{
    const bool on = m_autoRepeat->Value() && m_period->IsValid();
    {
        const std::lock_guard lock(m_mutex);
        m_repeat = on;
    }
    m_worker.SetPeriod(on ? std::optional<Clock::duration>(std::chrono::milliseconds(m_period->Value()))
                          : std::nullopt);
    if (on)
        m_worker.Wake();
}

void CDebuggerDlg::Run(Action action)
{
    Request request;
    {
        const std::lock_guard lock(m_mutex);
        request = m_request;
    }
    request.action = action;
    if (action == Action::Memory) {
        if (!Validate())
            return;
        const std::string text = m_address->Value();
        const auto parsed = std::from_chars(text.data(), text.data() + text.size(), request.address, 16);
        if (text.empty() || parsed.ec != std::errc() || parsed.ptr != text.data() + text.size())
            return;
        request.words = m_words->Value();
    }
    {
        const std::lock_guard lock(m_mutex);
        m_request = request;
    }
    m_worker.Post([this, request]() -> BoardWorker::Delivery {
        const auto output = Read(request);
        return output ? BoardWorker::Delivery([this, shown = *output] { Show(shown); }) : BoardWorker::Delivery();
    });
}

std::optional<CDebuggerDlg::Output> CDebuggerDlg::Read(const Request& request)
{
    StatusCommands& status = m_driver.Status();
    const auto [line, board] = request.board;
    switch (request.action) {
    case Action::None: break;
    case Action::Memory:
        if (const auto bytes = status.ReadMemory(line, board, request.words * 4, request.address))
            return Output{FormatMemoryWords(*bytes), ""};
        break;
    case Action::Registers:
        if (const auto registers = status.ReadRegister(line, board))
            return Output{FormatRegisters(*registers), std::string(kRegisterHeading)};
        break;
    case Action::Tasks: {
        FirmwareTaskTable reply;
        if (m_driver.TaskTables().GetAndStoreTaskInfo(status, line, board, &reply) < 1)
            break;
        return Output{FormatTaskTable(reply, m_driver.TaskTables().Stored(reply.softwareCode)),
                      std::string(kTaskHeading)};
    }
    }
    return std::nullopt;
}

void CDebuggerDlg::Show(const Output& output)
{
    m_output->setPlainText(ToQString(ForScreen(output.text)));
    m_heading->Set(output.heading);
}
