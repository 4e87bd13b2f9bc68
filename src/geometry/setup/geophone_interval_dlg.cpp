#include "geometry/setup/geophone_interval_dlg.h"

#include "geometry/positions.h"
#include "model/config/init_info.h"
#include "model/params/params.h"
#include "model/record/seis_data.h"
#include "widgets/message_dialog.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kSmallestInterval = 0.0001;
constexpr double kLargestInterval = std::numeric_limits<float>::max();

} // namespace

void RecomputeGeophonePositions(CParams& params, int channels, float interval)
{
    channels = std::min(channels, kMaxChannels);
    if (channels < 2)
        return;
    const int step = static_cast<int>(std::lround(interval * 100.0));
    auto& positions = params.m_iPhoneLocation;
    const bool ascending = positions[0] < positions[channels - 1];
    const int first = ascending ? 0 : channels - 1;
    const int direction = ascending ? 1 : -1;
    int previous = first;
    for (int i = first + direction; i >= 0 && i < channels; i += direction) {
        if (params.m_iChanlMode[i] == ChannelMode::Invalid)
            continue;
        positions[i] = positions[previous] + step;
        previous = i;
    }
}

void RecomputeGeophonePositions(CSeisData& record, float interval)
{
    auto& positions = record.m_ReceiverLocations;
    const int channels = std::min<int>(record.m_nChannels, static_cast<int>(positions.size()));
    if (channels < 2)
        return;
    if (positions[channels - 1] > positions[0])
        for (int i = 1; i < channels; ++i)
            positions[i] = positions[i - 1] + interval;
    else
        for (int i = channels - 2; i >= 0; --i)
            positions[i] = positions[i + 1] + interval;
}

CGeophoneIntervalDlg::CGeophoneIntervalDlg(CParams& params, const CInitInfo& system, CSeisData* fileRecord,
                                           QWidget* parent)
    : CZovDialog(GeometryCaption("geophone interval", fileRecord), parent)
{
    CGeophonesLocation location = params.m_GeophonesLocation;
    if (fileRecord) {
        location.m_fGeophoneInterval = fileRecord->m_fBaseInterval;
        const LocationUnit unit = fileRecord->m_bMetric ? LocationUnit::Meters : LocationUnit::Feet;
        location.m_iGeophoneIntervalUnitForDisplay = unit;
        location.m_iGeophoneIntervalUnitForSaving = unit;
    }
    const float oldInterval = location.m_fGeophoneInterval;

    Form& form = Body();
    auto& interval = form.Number("interval", "Geophone Interval", location.m_fGeophoneInterval)
                         .Range(kSmallestInterval, kLargestInterval);
    Choices units{{"METERS", LocationUnit::Meters}, {"FEET", LocationUnit::Feet}};
    if (!fileRecord)
        units.items.emplace_back("STATIONS", LocationUnit::Stations);
    auto& display = form.Combo("displayUnit", "Unit", location.m_iGeophoneIntervalUnitForDisplay, units);

    Form& stations = form.Group("Station Numbering", "stations").VisibleWhen([&] {
        return display.Value() == LocationUnit::Stations;
    });
    stations.Label("Station numbers are converted when data is saved.");
    auto& saving = stations.Combo("savingUnit", "Save In", location.m_iGeophoneIntervalUnitForSaving,
                                  {{"METERS", LocationUnit::Meters}, {"FEET", LocationUnit::Feet}});
    const auto unitText = [&saving] { return saving.Value() == LocationUnit::Feet ? "Feet" : "Meters"; };
    auto& station = stations.Number("referenceStation", "Reference Station Number", location.m_iReferenceStationNumber);
    auto& coordinate =
        stations.Number("referenceCoordinate", "Reference Station Coordinate", location.m_fReferenceStationCoordinate);
    stations.Label("coordinateUnit", "").Shows(unitText);
    auto& distance = stations.Number("stationDistance", "Distance Between Stations", location.m_fDistanceBetweenStation)
                         .Range(kSmallestInterval, kLargestInterval);
    stations.Label("distanceUnit", "").Shows(unitText);

    auto recompute = std::make_shared<bool>(false);
    OnCheck([&, oldInterval, recompute] {
        *recompute = interval.Value() != oldInterval ||
                     Confirm(this, "Geophone Interval Has Not Changed.\nDo You Want To Recompute Geophone Locations "
                                   "Using Geophone Interval?");
        return true;
    });
    OnStore([&, fileRecord, recompute] {
        CGeophonesLocation entered;
        entered.m_fGeophoneInterval = interval.Value();
        entered.m_iGeophoneIntervalUnitForDisplay = display.Value();
        entered.m_iGeophoneIntervalUnitForSaving =
            display.Value() == LocationUnit::Stations ? saving.Value() : display.Value();
        entered.m_iReferenceStationNumber = station.Value();
        entered.m_fReferenceStationCoordinate = coordinate.Value();
        entered.m_fDistanceBetweenStation = distance.Value();
        if (fileRecord) {
            fileRecord->m_fBaseInterval = entered.m_fGeophoneInterval;
            fileRecord->m_bMetric = entered.m_iGeophoneIntervalUnitForDisplay == LocationUnit::Meters;
            if (*recompute)
                RecomputeGeophonePositions(*fileRecord, entered.m_fGeophoneInterval);
        } else {
            params.m_GeophonesLocation = entered;
            if (*recompute)
                RecomputeGeophonePositions(params, system.GetTotalChannels(), entered.m_fGeophoneInterval);
        }
    });
}
