#include "pelmor/views/view_container.h"

#include "pelmor/graphs/cell_graph_legend_canvas.h"
#include "pelmor/graphs/seismo_model_graph.h"
#include "pelmor/pelmor_util.h"
#include "pelmor/views/zoomer.h"
#include "platform/qt_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

template <class Widget, class... Arguments>
Widget* Named(const char* name, Arguments&&... arguments)
{
    auto* widget = new Widget(std::forward<Arguments>(arguments)...);
    widget->setObjectName(name);
    return widget;
}

class EmptyViewContainer : public ViewContainer {
public:
    EmptyViewContainer() : ViewContainer(LocationKind::L_FILE, "", {{200ms, 2.0, nullptr}, 250ms, 250ms}) {}

    QString Info() const override { return InfoLine("EmptyViewContainer v1.2.0"); }
};

class CellGraphContainer : public ViewContainer {
public:
    CellGraphContainer(LocationKind location, const std::string& locationName)
        : ViewContainer(location, locationName, {{1000ms, 2.5, CellGraph::IsSound}, 100ms, 400ms})
    {
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins({});
        grid->addLayout(NewOptionsBar(), 0, 0, 1, 2);
        grid->addWidget(m_graph, 1, 0);
        grid->addLayout(NewLegend(), 1, 1);
        grid->setColumnStretch(0, 1);
        m_loader.SetObserver([this] { m_graph->Respond(); });
    }

    QString Info() const override { return InfoLine("CellGraphContainer v1.3.1") + '\n' + m_graph->Info(); }

private:
    QLayout* NewOptionsBar()
    {
        auto* density = Named<QComboBox>("density");
        density->addItems({"Maximum", "257", "129", "65", "33", "17", "9", "5", "3"});
        auto* color = Named<QCheckBox>("useColor", "Use Color");
        color->setChecked(true);
        auto* lines = Named<QCheckBox>("drawLines", "Draw Lines");

        const auto apply = [=, this] {
            m_settings = {color->isChecked(), lines->isChecked(), density->currentIndex(), m_settings.fixedRange};
            m_graph->SetSettings(m_settings);
        };
        connect(density, &QComboBox::currentIndexChanged, this, apply);
        connect(color, &QCheckBox::toggled, this, apply);
        connect(lines, &QCheckBox::toggled, this, apply);

        // Two rows, so that the options do not hold the window wide.
        auto* options = new QHBoxLayout;
        for (QWidget* control : std::initializer_list<QWidget*>{new QLabel("Layer Density"), density, color, lines})
            options->addWidget(control);
        options->addStretch();
        auto* rows = new QVBoxLayout;
        rows->addLayout(options);
        rows->addWidget(new Zoomer(*m_graph), 0, Qt::AlignRight);
        return rows;
    }

    // The range is fixed while both fields hold a number.
    QLayout* NewLegend()
    {
        auto* canvas = new CellGraphLegendCanvas(*m_graph);
        m_graph->SetObserver([canvas] { canvas->update(); });
        auto* maxField = Named<QLineEdit>("maxRange");
        auto* minField = Named<QLineEdit>("minRange");

        const auto apply = [=, this] {
            const auto low = ParseNumber<float>(FromQString(minField->text()));
            const auto high = ParseNumber<float>(FromQString(maxField->text()));
            m_settings.fixedRange = low && high ? std::optional(ValueRange{*low, *high}) : std::nullopt;
            m_graph->SetSettings(m_settings);
        };
        for (QLineEdit* field : {maxField, minField}) {
            field->setFixedWidth(canvas->sizeHint().width());
            connect(field, &QLineEdit::returnPressed, this, apply);
        }

        auto* column = new QVBoxLayout;
        column->addWidget(maxField);
        column->addWidget(canvas, 1);
        column->addWidget(minField);
        return column;
    }

    CellGraphSettings m_settings;
    CellGraph* m_graph = Named<CellGraph>("graph", m_loader);
};

class SeismoModelGraphContainer : public ViewContainer {
public:
    SeismoModelGraphContainer(LocationKind location, const std::string& locationName)
        : ViewContainer(location, locationName, {{40ms, 3.0, SeismoModelGraph::IsSound}, 200ms, 40ms})
    {
        auto* allPicks = Named<QCheckBox>("allPicks", "View all picks");
        connect(allPicks, &QCheckBox::toggled, this, [this](bool all) { m_graph->SetAllSources(all); });

        auto* grid = new QGridLayout(this);
        grid->setContentsMargins({});
        grid->addWidget(allPicks, 0, 0);
        grid->addWidget(new Zoomer(*m_graph), 0, 1, Qt::AlignRight);
        grid->addWidget(m_graph, 1, 0, 1, 2);
        grid->setRowStretch(1, 1);
        m_loader.SetObserver([this] { m_graph->Respond(); });
    }

    QString Info() const override { return InfoLine("SeismoModelGraphContainer v1.3.1") + '\n' + m_graph->Info(); }

private:
    SeismoModelGraph* m_graph = Named<SeismoModelGraph>("graph", m_loader);
};

} // namespace

ViewContainer::ViewContainer(LocationKind location, const std::string& locationName, ViewLoader::Options options)
    : m_loader(location, locationName, std::move(options))
{}

ViewContainer* NewView(LocationKind location, const ViewSettings& settings)
{
    if (settings.type == ViewType::T_MODELGRAPH)
        return new SeismoModelGraphContainer(location, settings.locationName);
    return new CellGraphContainer(location, settings.locationName);
}

ViewContainer* NewEmptyView()
{
    return new EmptyViewContainer;
}
