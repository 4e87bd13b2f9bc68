#include "widgets/modal_wait.h"

#include <QApplication>
#include <QDialog>
#include <gtest/gtest.h>
#include <memory>

namespace {

void ProcessEvents()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// A box over a box: what waits for them opens only once both are answered, and never once its owner is gone.
TEST(WhenNoModal, WaitsUntilTheLastModalBoxIsAnswered)
{
    QObject owner;
    int opened = 0;
    WhenNoModal(&owner, [&] { ++opened; });
    EXPECT_EQ(opened, 1) << "at once while no box is up";

    auto question = std::make_unique<QDialog>();
    question->setModal(true);
    question->show();
    ProcessEvents();
    ASSERT_EQ(QApplication::activeModalWidget(), question.get());
    WhenNoModal(&owner, [&] { ++opened; });
    auto over = std::make_unique<QDialog>();
    over->setModal(true);
    over->show();
    ProcessEvents();
    over->reject();
    ProcessEvents();
    EXPECT_EQ(opened, 1) << "the first box is still up";
    question->accept();
    ProcessEvents();
    EXPECT_EQ(opened, 2);

    auto gone = std::make_unique<QObject>();
    question->show();
    ProcessEvents();
    WhenNoModal(gone.get(), [&] { ++opened; });
    gone.reset();
    question.reset(); // closed by going away
    ProcessEvents();
    EXPECT_EQ(opened, 2);
}

} // namespace
