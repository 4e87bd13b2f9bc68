#include "geometry/marine/marine_individual_gain_dlg.h"

#include "model/params/params.h"

#include <QListWidget>
#include <fmt/printf.h>

CMarineIndividualGainDlg::CMarineIndividualGainDlg(CParams& params, int channels, QWidget* parent)
    : CZovDialog("Individual Channels Gain", parent)
{
    const MarineGeometry& layout = params.m_MarineGeometry;
    auto* list = new QListWidget;
    list->setMinimumWidth(QFontMetrics(list->font()).horizontalAdvance("Hydrophone 0000") + 40);
    std::vector<int> listed;
    channels = std::clamp(channels, 0, kMaxChannels);
    const auto add = [&](int channel, const std::string& text) {
        auto* item = new QListWidgetItem(QString::fromStdString(text));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(params.m_iGainNdx[channel] == kHighGainNdx ? Qt::Checked : Qt::Unchecked);
        list->addItem(item);
        listed.push_back(channel);
    };
    for (int i = 0; i < std::min(layout.hydrophones, channels); ++i)
        add(i, fmt::sprintf("Hydrophone %3d", i + 1));
    for (int number = std::max(layout.firstAuxAvailable, 1); number <= std::min(layout.lastAuxAvailable, channels);
         ++number)
        add(number - 1, fmt::sprintf("AUX %3d", number));
    if (list->count() > 0)
        list->setCurrentRow(0);
    Body().Group("Set High Gain (=Set Check Mark)").Add("channels", list);

    OnStore([list, listed, &params] {
        for (int row = 0; row < list->count(); ++row)
            params.m_iGainNdx[listed[row]] = list->item(row)->checkState() == Qt::Checked ? kHighGainNdx : kLowGainNdx;
    });
}
