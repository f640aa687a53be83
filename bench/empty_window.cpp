// The yardstick for the program's start: a minimal Qt Widgets program that
// shows one empty 640 x 480 window, waits for its first paint and quits.
// With --menu-bar the window has a menu bar of one menu with one item, laid
// out before it is shown: what Qt's first text costs any program.
#include <QApplication>
#include <QMenuBar>
#include <QMetaObject>
#include <QPainter>
#include <QWidget>

#include <cstring>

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
    if (argc > 1 && std::strcmp(argv[1], "--menu-bar") == 0) {
        auto* menuBar = new QMenuBar(&window);
        menuBar->addMenu(QStringLiteral("Datei"))->addAction(QStringLiteral("Beenden"));
        menuBar->resize(640, menuBar->sizeHint().height());
    }
    window.resize(640, 480);
    window.show();
    return app.exec();
}
