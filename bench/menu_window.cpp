// The yardstick for the program's start: a minimal Qt Widgets program with
// what every program of this kind has before it draws anything of its own.
// One 640 x 480 top-level window with a menu bar of three menus (the same
// item texts as the program's), a client widget that shows one image of its
// size, painted once, and quit after that first paint has reached the
// screen.
#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

namespace {

class ImageView : public QWidget {
public:
    explicit ImageView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent* ev) override {
        if (image_.size() != size()) {
            image_ = QImage(size(), QImage::Format_RGB32);
            image_.fill(Qt::white);
        }
        QPainter(this).drawImage(ev->rect().topLeft(), image_, ev->rect());
        if (painted_)
            return;
        painted_ = true;
        // After this paint event, once the picture has gone to the screen.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }

private:
    QImage image_;
    bool painted_ = false;
};

void AddMenu(QMenuBar& bar, const char* title, std::initializer_list<const char*> items) {
    QMenu* menu = bar.addMenu(QString::fromUtf8(title));
    for (const char* item : items) {
        if (item == nullptr)
            menu->addSeparator();
        else
            menu->addAction(QString::fromUtf8(item));
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QMenuBar(&window);
    AddMenu(*bar, "&Datei",
            {"&Neu", nullptr, "&Drucken...", "Drucker&installation...", nullptr, "&Beenden"});
    AddMenu(
        *bar, "&Einstellungen",
        {"&Wertebereiche", nullptr, "&Linienstärke einstellen", nullptr, "Fenster für Temperatur"});
    AddMenu(*bar, "&Optionen",
            {"&Frequenz oder Wellenlänge", nullptr, "Wiensches Verschiebungsges.", nullptr,
             "sichtbares Spektrum"});
    layout->setMenuBar(bar);
    layout->addWidget(new ImageView(&window));
    window.resize(640, 480);
    window.show();
    return app.exec();
}
