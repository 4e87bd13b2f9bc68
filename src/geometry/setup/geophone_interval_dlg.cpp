#include "geometry/setup/geophone_interval_dlg.h"

#include "geometry/positions.h"
#include "model/config/init_info.h"
#include "model/params/params.h"
#include "model/record/seis_data.h"
#include "widgets/message_dialog.h"

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

constexpr double kSmallestInterval = 0.0001;
constexpr double kLargestInterval = std::numeric_limits<float>::max();

} // namespace

std::optional<std::vector<int>> LayOutGeophones(const CParams& params, int channels, float interval)
{
    channels = std::clamp(channels, 0, kMaxChannels);
    const auto& positions = params.m_iPhoneLocation;
    std::vector<int> laid(positions.begin(), positions.begin() + channels);
    if (channels < 2)
        return laid;
    const double step = std::round(interval * 100.0);
    const bool ascending = positions[0] < positions[channels - 1];
    const int first = ascending ? 0 : channels - 1;
    const int direction = ascending ? 1 : -1;
    int previous = first;
    for (int i = first + direction; i >= 0 && i < channels; i += direction) {
        if (params.m_iChanlMode[i] == ChannelMode::Invalid)
            continue;
        const double position = laid[previous] + step;
        if (!IsStorablePosition(position / 100))
            return std::nullopt;
        laid[i] = static_cast<int>(position);
        previous = i;
    }
    return laid;
}

std::optional<std::vector<float>> LayOutGeophones(const CSeisData& record, float interval)
{
    const auto& positions = record.m_ReceiverLocations;
    const int channels = std::clamp<int>(record.m_nChannels, 0, static_cast<int>(positions.size()));
    std::vector<double> laid(positions.begin(), positions.begin() + channels);
    if (channels >= 2 && laid[channels - 1] > laid[0])
        for (int i = 1; i < channels; ++i)
            laid[i] = laid[i - 1] + interval;
    else if (channels >= 2)
        for (int i = channels - 2; i >= 0; --i)
            laid[i] = laid[i + 1] + interval;
    if (!std::ranges::all_of(laid, IsStorablePosition))
        return std::nullopt;
    return std::vector<float>(laid.begin(), laid.end());
}

bool RecomputeGeophonePositions(CParams& params, int channels, float interval)
{
    const auto laid = LayOutGeophones(params, channels, interval);
    if (laid)
        std::ranges::copy(*laid, params.m_iPhoneLocation.begin());
    return laid.has_value();
}

bool RecomputeGeophonePositions(CSeisData& record, float interval)
{
    const auto laid = LayOutGeophones(record, interval);
    if (laid)
        std::ranges::copy(*laid, record.m_ReceiverLocations.begin());
    return laid.has_value();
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
    OnCheck([&, oldInterval, recompute, fileRecord] {
        *recompute = interval.Value() != oldInterval ||
                     Confirm(this, "Geophone Interval Has Not Changed.\nDo You Want To Recompute Geophone Locations "
                                   "Using Geophone Interval?");
        if (!*recompute)
            return true;
        // Laid out aside first, so that OK stores nothing when the spread would not fit.
        const float entered = interval.Value();
        const bool fits = fileRecord ? LayOutGeophones(*fileRecord, entered).has_value()
                                     : LayOutGeophones(params, system.GetTotalChannels(), entered).has_value();
        return fits || interval.Refuse(kPositionRangeFault);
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
