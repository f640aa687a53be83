// The yardstick for the program's start: a minimal Qt Widgets program that
// shows one empty 640 x 480 window, waits for its first paint and quits.
#include <QApplication>
#include <QMetaObject>
#include <QPainter>
#include <QWidget>

namespace {

class EmptyWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Qt::white);
        if (painted_)
            return;
        painted_ = true;
        // After this paint event, once the picture has gone to the screen.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }

private:
    bool painted_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    EmptyWindow window;
    window.resize(640, 480);
    window.show();
    return app.exec();
}
