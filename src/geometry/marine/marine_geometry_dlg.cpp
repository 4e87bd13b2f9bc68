#include "geometry/marine/marine_geometry_dlg.h"

#include "geometry/drawing_area.h"
#include "geometry/marine/streamer.h"
#include "model/params/params.h"

#include <QListWidget>
#include <QPainter>
#include <fmt/printf.h>

namespace {

// A group of radio buttons for the presets, and a last one beside an edit for any other value.
template <class T>
struct Presets {
    RadioField<int>* choice;
    NumberField<T>* custom;
};

template <class T>
Presets<T> AddPresets(Form& form, const std::string& title, const std::string& name,
                      const std::vector<std::string>& presets, int choice, T custom, double highest)
{
    Form& group = form.Group(title);
    Choices choices(presets);
    auto& radios = group.Radios(name, choice, choices, static_cast<int>(presets.size()));
    Form& other = group.Row();
    other.Radio(radios, Choice("Other", static_cast<int>(presets.size())));
    auto& edit = other.Number(name + "Custom", "", custom).Range(0, highest);
    edit.EnabledWhen([&radios, last = static_cast<int>(presets.size())] { return radios.Value() == last; });
    return {&radios, &edit};
}

std::vector<Streamer::Channel> ChannelsOf(const CParams& params, int channels)
{
    std::vector<Streamer::Channel> taken(std::clamp(channels, 0, kMaxChannels));
    for (std::size_t i = 0; i < taken.size(); ++i)
        taken[i] = {params.m_iChanlMode[i], params.m_iGainNdx[i], static_cast<float>(params.GetPhoneLocation(i))};
    return taken;
}

} // namespace

CMarineGeometryDlg::CMarineGeometryDlg(CParams& params, int channels, QWidget* parent)
    : CZovDialog("Geometry and Channels Configuration", parent),
      m_streamer(std::make_unique<Streamer>(params.m_MarineGeometry, ChannelsOf(params, channels),
                                            params.m_fShotLocation, params.GetGainStyle(),
                                            params.m_iGainRadiusInGeophone))
{
    const MarineGeometry& given = m_streamer->Layout();
    Form& form = Body();
    form.Label("detected", channels > 1 ? fmt::sprintf("%d Channels Detected", channels) : "");
    Form& columns = form.Row();
    Form& left = columns.Column();

    Form& counts = left.Row();
    auto hydrophones = AddPresets(counts, "Hydrophone Groups", "hydrophones", {"12", "24"}, given.hydrophoneChoice,
                                  given.customHydrophones, kMaxChannels);
    counts.Label("hydrophonesUsed", "").Shows([this] { return m_streamer->HydrophoneText(); });
    Form& auxRow = left.Row();
    auto aux = AddPresets(auxRow, "AUX Channels", "aux", {"0", "1", "2"}, given.auxChoice, given.customAuxChannels,
                          kMaxChannels);
    auxRow.Label("auxUsed", "").Shows([this] { return m_streamer->AuxText(); });

    Form& spacingRow = left.Row();
    auto spacing = AddPresets(spacingRow, "Group Spacing", "spacing", {"1.5625 m", "3.125 m", "6.25 m"},
                              given.groupSpacingChoice, given.customGroupSpacing, 1000);
    spacingRow.Label("totalSpacing", "").Shows([this] { return m_streamer->TotalSpacingText(); });
    auto shots = AddPresets(left, "Shot Interval", "shotInterval", {"1.5625 m", "3.125 m", "6.25 m"},
                            given.shotIntervalChoice, given.customShotInterval, 100000);
    auto& offset = left.Number("offset", "Shot-Receiver Offset", given.shotToReceiverOffset).Range(0, 10000).Unit("m");
    auto& showDead = left.Check("showDead", "Enable Dead Channels Selection", given.showDeadChannelSelection != 0)
                         .EnabledWhen([channels] { return channels > 1; });

    Form& dead = columns.Group("Dead Channels (=Set Check Mark)", "deadChannels").VisibleWhen([&showDead] {
        return showDead.Value();
    });
    m_deadChannels = new QListWidget;
    m_deadChannels->setMinimumWidth(QFontMetrics(m_deadChannels->font()).horizontalAdvance("Hydrophone 0000") + 40);
    dead.Add("channelList", m_deadChannels);
    connect(m_deadChannels, &QListWidget::itemChanged, this, [this] { OnChannelChecked(); });

    m_drawing = new DrawingArea(
        [this](QPainter& painter, const QRect& area) { DrawStreamer(painter, area, *m_streamer); }, {520, 90});
    form.Add("drawing", m_drawing);

    m_entered = [=, this, &offset, &showDead]() -> std::optional<MarineGeometry> {
        for (const NumberEdit* edit : std::initializer_list<const NumberEdit*>{hydrophones.custom, aux.custom,
                                                                               spacing.custom, shots.custom, &offset})
            if (!edit->IsValid())
                return std::nullopt;
        MarineGeometry entered = m_streamer->Layout();
        entered.hydrophoneChoice = hydrophones.choice->Value();
        entered.customHydrophones = hydrophones.custom->Value();
        entered.auxChoice = aux.choice->Value();
        entered.customAuxChannels = aux.custom->Value();
        entered.groupSpacingChoice = spacing.choice->Value();
        entered.customGroupSpacing = spacing.custom->Value();
        entered.shotIntervalChoice = shots.choice->Value();
        entered.customShotInterval = shots.custom->Value();
        entered.shotToReceiverOffset = offset.Value();
        entered.showDeadChannelSelection = showDead.Value();
        return entered;
    };
    FillChannelList();
    OnRefresh([this] { ApplyMarineSettings(); });
    OnStore([this, &params] {
        params.m_MarineGeometry = m_streamer->Layout();
        const auto& laid = m_streamer->Channels();
        if (laid.size() < 2)
            return;
        for (std::size_t i = 0; i < laid.size(); ++i) {
            params.m_iChanlMode[i] = laid[i].mode;
            params.m_iGainNdx[i] = laid[i].gain;
            params.m_iPhoneLocation[i] = static_cast<int>(std::lround(laid[i].position * 100.0));
        }
    });
}

CMarineGeometryDlg::~CMarineGeometryDlg() = default;

void CMarineGeometryDlg::ApplyMarineSettings()
{
    const std::optional<MarineGeometry> entered = m_entered();
    if (!entered)
        return;
    const MarineGeometry before = m_streamer->Layout();
    m_streamer->Apply(*entered);
    const MarineGeometry& now = m_streamer->Layout();
    if (now.hydrophonesAvailable != before.hydrophonesAvailable || now.firstAuxAvailable != before.firstAuxAvailable ||
        now.lastAuxAvailable != before.lastAuxAvailable)
        FillChannelList();
    m_drawing->update();
}

void CMarineGeometryDlg::FillChannelList()
{
    m_filling = true;
    m_deadChannels->clear();
    const MarineGeometry& layout = m_streamer->Layout();
    const auto& channels = m_streamer->Channels();
    for (int i = 0; i < m_streamer->Size(); ++i) {
        const bool hydrophone = i < layout.hydrophonesAvailable;
        if (!hydrophone && !m_streamer->IsAux(i))
            continue;
        const ChannelMode mode = channels[i].mode;
        const bool dead = mode == ChannelMode::Inactive || mode == ChannelMode::Invalid;
        m_streamer->SetDead(i, dead);
        auto* item = new QListWidgetItem(QString::fromStdString(hydrophone ? fmt::sprintf("Hydrophone %3d", i + 1)
                                                                           : fmt::sprintf("AUX %3d", i + 1)));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(dead ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::UserRole, i);
        m_deadChannels->addItem(item);
    }
    if (m_deadChannels->count() > 0)
        m_deadChannels->setCurrentRow(0);
    m_filling = false;
}

void CMarineGeometryDlg::OnChannelChecked()
{
    if (m_filling)
        return;
    for (int row = 0; row < m_deadChannels->count(); ++row) {
        const QListWidgetItem* item = m_deadChannels->item(row);
        m_streamer->SetDead(item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked);
    }
    m_drawing->update();
}
