#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>

// Drives a modal dialog that another dialog opens with exec(): once a
// dialog of type T is the active modal widget, `act` runs on it.
namespace trivanta::testing {

template <class T>
void WhenModal(std::function<void(T&)> act) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act)] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(*dialog);
        }
    });
    timer->start();
}

}  // namespace trivanta::testing
