#pragma once

#include "pelmor/views/view_container.h"

#include <memory>

class QBoxLayout;
class QComboBox;
class QPrinter;
class QPushButton;
class QStackedLayout;

// The viewer: a selector of views, the selected view, and the buttons that step through its records. A view that is
// not selected keeps its state and goes on running.
class Pelmor : public QWidget {
public:
    // A window of its own, on tomvar's three files.
    Pelmor();
    // A panel for a host, which names the views.
    explicit Pelmor(const HostParameters& parameters);
    ~Pelmor() override;

    QString Info() const;
    ViewContainer& CurrentView() const;
    // Starts or stops the current view.
    void Toggle();
    void PrintOn(QPrinter& printer) const;

    QSize sizeHint() const override { return {750, 500}; }

private:
    Pelmor(CommonSettings settings, bool standAlone);

    bool eventFilter(QObject* target, QEvent* event) override;
    void AddCommand(QBoxLayout* bar, const char* label, std::string_view keys, std::function<void()> action);
    void SetUpViews();
    void SetStateButton();
    void ShowSettings();
    void Print();

    CommonSettings m_settings;
    QComboBox* m_viewChoice;
    QStackedLayout* m_views;
    QPushButton* m_stateButton = nullptr;
    std::map<int, std::function<void()>> m_keys;
    std::unique_ptr<QPrinter> m_printer; // keeps the options from one print to the next
};
