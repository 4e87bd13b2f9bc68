#pragma once

#include "pelmor/loading/view_loader.h"

#include <QWidget>

// One view: a loader, and whatever shows its current record.
class ViewContainer : public QWidget {
public:
    virtual QString Info() const = 0;

    ViewLoader& Loader() { return m_loader; }
    void Go() { m_loader.SetState(ViewLoader::State::RUNNING); }
    void Stop() { m_loader.SetState(ViewLoader::State::STOPPED); }
    void Next() { m_loader.SetState(ViewLoader::State::FORWARD); }
    void Prev() { m_loader.SetState(ViewLoader::State::BACKWARD); }

protected:
    ViewContainer(LocationKind location, const std::string& locationName, ViewLoader::Options options);

    ViewLoader m_loader;
};

ViewContainer* NewView(LocationKind location, const ViewSettings& settings);
// Stands in when there are no views.
ViewContainer* NewEmptyView();
