#include "geometry/refraction/pick_set.h"

#include <algorithm>
#include <fmt/printf.h>

void RefractionShot::NormalizeStations()
{
    const int n = stationCount;
    if (n < 1)
        return;
    // The last two may be an end pair, so the far end is the station before them; a short shot has no pair there.
    const int far = n >= 4 ? n - 2 : n;
    if (!(Slot(far).location > Slot(1).location))
        std::reverse(stations.begin() + 1, stations.begin() + 1 + n);

    Slot(1).number = 1;
    int next = 2;
    if (n >= 2) {
        const bool startPair = Slot(2).number < 0;
        Slot(2).number = startPair ? -1 : 2;
        next = startPair ? 2 : 3;
    }
    if (n < 4) {
        for (int slot = 3; slot <= n; ++slot)
            Slot(slot).number = next++;
        return;
    }
    for (int slot = 3; slot <= n - 2; ++slot)
        Slot(slot).number = next++;
    const bool endPair = Slot(n - 1).number < 0;
    Slot(n - 1).number = endPair ? -next : next;
    Slot(n).number = endPair ? next : next + 1;
}

void RefractionShot::MarkPseudoStations()
{
    const int n = stationCount;
    startPseudo = n >= 2 && Slot(2).number < 0;
    endPseudo = n >= 3 && Slot(n - 1).number < 0;
    if (startPseudo) {
        std::move(stations.begin() + 1, stations.begin() + 1 + n, stations.begin());
        Slot(n) = {};
    }
}

bool RefractionShot::BuildOffsetOrder()
{
    std::vector<float> locations;
    for (int slot = FirstSlot(); slot < FirstSlot() + stationCount; ++slot)
        locations.push_back(Slot(slot).location);
    std::optional<OffsetOrder> built = ::BuildOffsetOrder(locations, location);
    if (!built) {
        order = {};
        return false;
    }
    order = std::move(*built);
    const int first = FirstSlot();
    for (int& slot : order.order)
        slot += first;
    if (order.split >= 0)
        order.split += first;
    if (order.far >= 0)
        order.far += first;
    return true;
}

bool RefractionSpread::MatchesShot(const RefractionShot& shot) const
{
    // Only whole groups of six stations are compared, less the four at the end that pairs may have moved.
    const int spreadEnd = (stationCount / 6) * 6 - 4;
    const int shotEnd = (shot.stationCount / 6) * 6 - 4;
    if (spreadEnd != shotEnd)
        return false;
    int i = 0;
    while (i < kRefractionSlots && Slot(i).number < 2)
        ++i;
    if (i == kRefractionSlots)
        return true;
    const int first = Slot(i).number;
    int j = 0;
    while (j < kRefractionSlots && shot.Slot(j).number < first)
        ++j;
    for (int e = i; e < spreadEnd && j + (e - i) < kRefractionSlots; ++e) {
        const RefractionStation& ours = Slot(e);
        const RefractionStation& theirs = shot.Slot(j + (e - i));
        if (ours.number != 0 && theirs.number != 0 && ours.location != theirs.location)
            return false;
    }
    return true;
}

bool RefractionSpread::AddShot(RefractionShot& shot)
{
    if (shotCount == kMaxRefractionShots)
        return false;
    shots.at(static_cast<std::size_t>(shotCount++)) = &shot;
    if (shotCount == 1) {
        valid = true;
        stationCount = shot.stationCount;
        const int last = shot.startPseudo ? stationCount - 1 : stationCount;
        for (int slot = 0; slot <= last; ++slot) {
            Slot(slot).number = shot.Slot(slot).number;
            Slot(slot).location = shot.Slot(slot).location;
        }
        startPseudo = shot.startPseudo;
        endPseudo = shot.endPseudo;
        return true;
    }
    // A shot that starts or ends elsewhere adds a pair there; the spread then reaches both ends.
    const auto addPair = [this](int inner, int outer, float otherLocation) {
        const int number = Slot(inner).number;
        const float a = Slot(inner).location;
        Slot(outer).number = number;
        Slot(inner).number = -number;
        const int low = std::min(inner, outer);
        const int high = std::max(inner, outer);
        Slot(low).location = std::min(a, otherLocation);
        Slot(high).location = std::max(a, otherLocation);
        ++stationCount;
    };
    if (!startPseudo && shot.Slot(1).location != Slot(1).location) {
        addPair(1, 0, shot.Slot(1).location);
        startPseudo = true;
    }
    const int e = startPseudo ? stationCount - 1 : stationCount;
    if (!endPseudo && e + 1 < kRefractionSlots && shot.Slot(e).location != Slot(e).location) {
        addPair(e, e + 1, shot.Slot(e).location);
        endPseudo = true;
    }
    return true;
}

void RefractionSpread::Finish()
{
    for (int k = 0; k < shotCount; ++k) {
        RefractionShot& shot = *shots.at(static_cast<std::size_t>(k));
        shot.stationCount = stationCount;
        int e = stationCount;
        if (startPseudo) {
            shot.startPseudo = true;
            if (Slot(0).location == shot.Slot(1).location) {
                shot.Slot(0) = shot.Slot(1);
                shot.Slot(1) = {};
            }
            for (int slot : {0, 1}) {
                shot.Slot(slot).number = Slot(slot).number;
                shot.Slot(slot).location = Slot(slot).location;
            }
            e = stationCount - 1;
        }
        if (endPseudo && e >= 1) {
            shot.endPseudo = true;
            if (Slot(e).location == shot.Slot(e - 1).location) {
                shot.Slot(e) = shot.Slot(e - 1);
                shot.Slot(e - 1) = {};
            }
            for (int slot : {e - 1, e}) {
                shot.Slot(slot).number = Slot(slot).number;
                shot.Slot(slot).location = Slot(slot).location;
            }
        }
    }
    std::stable_sort(shots.begin(), shots.begin() + shotCount,
                     [](const RefractionShot* a, const RefractionShot* b) { return a->location < b->location; });
}

int RefractionSpread::HighestLayerCode() const
{
    int highest = 0;
    for (int k = 0; k < shotCount; ++k) {
        const RefractionShot& shot = *shots.at(static_cast<std::size_t>(k));
        for (int slot = shot.FirstSlot(); slot < shot.FirstSlot() + shot.stationCount; ++slot)
            highest = std::max(highest, shot.Slot(slot).layer);
    }
    return highest;
}

void RefractionPickSet::Clear()
{
    spreadCount = 0;
    shotCount = 0;
    writtenPicks = 0;
    stationsCut = false;
    spread = {};
}

bool RefractionPickSet::BuildSpread(const RefractionPrompts& prompts)
{
    spread = {};
    spreadCount = 0;
    for (int k = 0; k < shotCount; ++k) {
        RefractionShot& shot = shots.at(static_cast<std::size_t>(k));
        if (spread.stationCount > 0 && !spread.MatchesShot(shot)) {
            prompts.tell(fmt::sprintf("Phone location in file %s does not match spread", shot.path));
            return false;
        }
        if (!spread.AddShot(shot))
            prompts.tell("Too many shots in this spread");
    }
    if (spread.valid) {
        spreadCount = 1;
        spread.Finish();
        for (int k = 0; k < spread.shotCount; ++k)
            spread.shots.at(static_cast<std::size_t>(k))->BuildOffsetOrder();
    }
    spread.letter = 'A';
    return true;
}
