// What screen readers learn of the Qt widgets beyond Qt's own guesses: a
// window of its own is a frame, a named client area a graphic with its
// description, a dialog's choice a radio button labelled by its group box
// (Qt would call it a check box, as the core and not Qt keeps the group
// exclusive); the menu's on/off items; and the read-out beside the pointer,
// a pop-up of its own outside the client area.
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QScreen>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "framework/accessible.h"
#include "framework/qt/native.h"

namespace fw::qt {

namespace {

// A window of its own: a frame.
class FrameAccessible : public QAccessibleWidget {
public:
    explicit FrameAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Window) {}
};

// A client area: a graphic once it has a name (the plot), otherwise the
// plain area that holds a window's controls.
class ClientAccessible : public QAccessibleWidget {
public:
    explicit ClientAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Client) {}
    QAccessible::Role role() const override {
        return widget()->accessibleName().isEmpty() ? QAccessible::Client : QAccessible::Graphic;
    }
};

QString WithoutMnemonic(QString text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u'&')
            text.remove(i, 1);
    return text;
}

// A dialog's radio button: checkable, its check state, pressed by its
// action, labelled by the group box around it.
class RadioAccessible : public QAccessibleWidget {
public:
    explicit RadioAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::RadioButton) {}

    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return WithoutMnemonic(button()->text());
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        auto rels = QAccessibleWidget::relations(match);
        if (QGroupBox* box = GroupBox(); box != nullptr && (match & QAccessible::Label))
            rels.append({QAccessible::queryAccessibleInterface(box), QAccessible::Label});
        return rels;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name == pressAction() && button()->isEnabled())
            button()->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    // The group box among the dialog's controls that holds this button.
    QGroupBox* GroupBox() const {
        const QWidget* parent = widget()->parentWidget();
        if (parent == nullptr)
            return nullptr;
        const QPoint centre = widget()->geometry().center();
        for (QGroupBox* box : parent->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly))
            if (box->geometry().contains(centre))
                return box;
        return nullptr;
    }
};

// An on/off item of a menu: Qt's own menu item tells a screen reader
// neither that it can be checked nor its role, so it is a check box there,
// checkable and checked as the item is, toggled by its action.
class MenuCheckAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit MenuCheckAccessible(QAction* action) : action_(action) {}

    bool isValid() const override { return action_ && Menu() != nullptr; }
    QObject* object() const override { return action_; }
    QWindow* window() const override {
        QMenu* menu = Menu();
        return menu != nullptr ? menu->windowHandle() : nullptr;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(Menu());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && action_ ? WithoutMnemonic(action_->text()) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        QMenu* menu = Menu();
        if (menu == nullptr || !action_)
            return {};
        const QRect r = menu->actionGeometry(action_);
        return QRect(menu->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QAccessible::State state() const override {
        QAccessible::State s;
        QMenu* menu = Menu();
        if (menu == nullptr || !menu->isVisible())
            s.invisible = true;
        if (!action_ || !action_->isEnabled())
            s.disabled = true;
        if (menu != nullptr && menu->activeAction() == action_)
            s.focused = true;
        s.checkable = true;
        s.checked = action_ && action_->isChecked();
        return s;
    }
    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& name) override {
        if (name == toggleAction() && action_ && action_->isEnabled())
            action_->trigger();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QMenu* Menu() const {
        if (!action_)
            return nullptr;
        for (QObject* o = action_->parent(); o != nullptr; o = o->parent())
            if (auto* menu = qobject_cast<QMenu*>(o))
                return menu;
        return nullptr;
    }

    QPointer<QAction> action_;
};

bool IsPointerNote(const QObject* object);

// The read-out beside the pointer: a tool tip, named by its text.
class NoteAccessible : public QAccessibleWidget {
public:
    explicit NoteAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::ToolTip) {}
};

QAccessibleInterface* MakeAccessible(const QString&, QObject* object) {
    if (IsPointerNote(object))
        return new NoteAccessible(static_cast<QWidget*>(object));
    if (auto* action = qobject_cast<QAction*>(object))
        return action->isCheckable() ? new MenuCheckAccessible(action) : nullptr;
    // Every radio button of the program is a dialog's; it is marked only
    // after Qt's constructor has already asked for its interface.
    if (auto* radio = qobject_cast<QRadioButton*>(object))
        return new RadioAccessible(radio);
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr)
        return nullptr;
    const QVariant kind = widget->property(kAccessibleKindProperty);
    if (!kind.isValid())
        return nullptr;
    switch (AccessibleKind(kind.toInt())) {
    case AccessibleKind::Frame:
        return new FrameAccessible(widget);
    case AccessibleKind::Client:
        return new ClientAccessible(widget);
    }
    return nullptr;
}

// The pop-up of a pointer read-out: its lines, each in its colour, on a
// light background with a thin border; no focus, no frame, no task-bar
// entry; a tool tip to a screen reader, whose name is the read-out.
//
// A cross-hair move shows a new read-out, often with most lines as before
// or as a moment ago. Text shaping and drawing glyphs is what a read-out
// costs, so each line keeps the last few texts it showed drawn in a band of
// their own; a paint copies the bands, only the lines that changed are
// painted again, and the name changes only with the text.
class PointerNoteWidget : public QWidget {
public:
    explicit PointerNoteWidget(QWidget* owner)
        : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                             Qt::WindowTransparentForInput) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setWindowTitle(QStringLiteral("Ablesung"));
    }

    void SetLines(std::span<const PointerNoteLine> lines) {
        while (rows_.size() < lines.size())
            rows_.push_back(std::make_unique<Row>());
        const QFontMetrics metrics(font());
        bool changed = lines.size() != shown_;
        QRect stale; // from the first line that changed to the last
        int width = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            Row& row = *rows_[i];
            const std::size_t was = row.current;
            const bool drawn = Show(row, lines[i], metrics);
            if (drawn || row.current != was || i >= shown_) {
                stale |= QRect(0, kPadding + int(i) * metrics.height(), kWide, metrics.height());
                changed = true;
            }
            width = std::max(width, row.texts[row.current].width);
        }
        shown_ = lines.size();
        if (!changed)
            return;
        resize(width + 2 * kPadding, int(shown_) * metrics.height() + 2 * kPadding);
        Rename(lines);
        update(stale);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const int height = QFontMetrics(font()).height();
        painter.fillRect(0, 0, width(), kPadding, kBackground);
        painter.fillRect(0, kPadding + int(shown_) * height, width(), kPadding, kBackground);
        for (std::size_t i = 0; i < shown_; ++i) {
            const QPixmap& band = rows_[i]->texts[rows_[i]->current].band;
            const int top = kPadding + int(i) * height;
            painter.drawPixmap(0, top, band);
            const int right = int(band.width() / band.devicePixelRatio());
            painter.fillRect(right, top, width() - right, height, kBackground);
        }
        painter.setPen(Qt::black);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    static constexpr int kPadding = 4;
    static constexpr int kWide = 1 << 15; // a line's stale band spans the pop-up
    static constexpr std::size_t kTextsPerLine = 4;
    static constexpr QColor kBackground = QColor(255, 255, 225);

    // One text of a line, drawn once in its colour on the background.
    struct Drawn {
        std::string utf8Text;
        COLORREF colour = 0;
        qreal pixelRatio = 0;
        QPixmap band;
        int width = 0;
        bool used = false;
    };
    // A line of the pop-up: the texts it showed last, the one it shows.
    struct Row {
        std::array<Drawn, kTextsPerLine> texts;
        std::size_t current = 0;
        std::size_t next = 0; // the text to draw anew when none matches
    };

    static QColor Colour(COLORREF c) {
        return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    }

    // Makes `row` show `line`: a text it has drawn already, or else the
    // oldest one drawn anew. Returns whether it drew one.
    bool Show(Row& row, const PointerNoteLine& line, const QFontMetrics& metrics) {
        const qreal pixelRatio = devicePixelRatioF();
        for (std::size_t k = 0; k < kTextsPerLine; ++k) {
            const Drawn& drawn = row.texts[k];
            if (drawn.used && drawn.colour == line.colour && drawn.pixelRatio == pixelRatio &&
                drawn.utf8Text == line.utf8Text) {
                row.current = k;
                return false;
            }
        }
        Drawn& drawn = row.texts[row.next];
        row.current = row.next;
        row.next = (row.next + 1) % kTextsPerLine;
        const QString text = QString::fromStdString(line.utf8Text);
        drawn.utf8Text.assign(line.utf8Text);
        drawn.colour = line.colour;
        drawn.pixelRatio = pixelRatio;
        drawn.used = true;
        drawn.width = metrics.horizontalAdvance(text);
        drawn.band = QPixmap(QSize(drawn.width + 2 * kPadding, metrics.height()) * pixelRatio);
        drawn.band.setDevicePixelRatio(pixelRatio);
        drawn.band.fill(kBackground);
        QPainter painter(&drawn.band);
        painter.setFont(font());
        painter.setPen(Colour(line.colour));
        painter.drawText(kPadding, metrics.ascent(), text);
        return true;
    }

    // The read-out's name to a screen reader, "λ = …; Strahldichte = …",
    // changed (and so announced) only when it is another.
    void Rename(std::span<const PointerNoteLine> lines) {
        name_.clear();
        for (const PointerNoteLine& line : lines) {
            if (!name_.empty())
                name_ += "; ";
            name_ += line.utf8Text;
        }
        const QString name = QString::fromStdString(name_);
        if (name != accessibleName())
            setAccessibleName(name);
    }

    std::vector<std::unique_ptr<Row>> rows_; // a band stays where it is
    std::size_t shown_ = 0;
    std::string name_;
};

bool IsPointerNote(const QObject* object) {
    return dynamic_cast<const PointerNoteWidget*>(object) != nullptr;
}

// Where the read-out goes for a pointer at `global`: a few pixels right of
// and below it, or left of or above it where the screen ends, and never
// beyond the screen's edges.
QPoint NotePlace(QPoint global, QSize size) {
    constexpr int kOffset = 12;
    QPoint place = global + QPoint(kOffset, kOffset);
    const QScreen* screen = QGuiApplication::screenAt(global);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return place;
    const QRect area = screen->geometry();
    if (place.x() + size.width() > area.right() + 1)
        place.setX(global.x() - kOffset - size.width());
    if (place.y() + size.height() > area.bottom() + 1)
        place.setY(global.y() - kOffset - size.height());
    place.setX(
        std::clamp(place.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    place.setY(
        std::clamp(place.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    return place;
}

} // namespace

void InstallAccessibleFactory() {
    QAccessible::installFactory(MakeAccessible);
}

void MarkAccessible(QWidget* widget, AccessibleKind kind) {
    widget->setProperty(kAccessibleKindProperty, int(kind));
}

void QtWindow::SetAccessibleText(const std::string& utf8Name, const std::string& utf8Description) {
    QWidget* target = client ? client.data() : frame.data();
    if (target == nullptr)
        return;
    const QString name = QString::fromStdString(utf8Name);
    const QString description = QString::fromStdString(utf8Description);
    if (!name.isEmpty() && target->accessibleName() != name)
        target->setAccessibleName(name);
    if (!description.isEmpty() && target->accessibleDescription() != description)
        target->setAccessibleDescription(description);
}

void QtWindow::CheckMenuItem(std::uint16_t id, bool checked) {
    if (QAction* action = FindMenuAction(*this, id)) {
        action->setCheckable(true);
        action->setChecked(checked);
    }
}

void QtWindow::ShowPointerNote(TPoint point, std::span<const PointerNoteLine> lines) {
    if (!client || lines.empty())
        return;
    if (!pointerNote)
        pointerNote = new PointerNoteWidget(frame);
    auto* note = static_cast<PointerNoteWidget*>(pointerNote.data());
    note->SetLines(lines);
    note->move(NotePlace(client->mapToGlobal(QPoint(point.x, point.y)), note->size()));
    if (!note->isVisible())
        note->show();
}

void QtWindow::HidePointerNote() {
    if (pointerNote)
        pointerNote->hide();
}

} // namespace fw::qt
