/*
 * Shows a short help text for the focused control in a panel beside its form and lets the user
 * rewrite it. A focus change reaches ActiveControlChanged, which looks the control up in the XML
 * document shared by all panels, first under the form's key and then under that of the enclosing
 * frame. Attach loads that document before it creates the panel. An edit changes the shared
 * document in memory and then saves it whole to the user's file, which later loading prefers to
 * the common one.
 */
#include "uKratkyPopis.h"

#include "SignalGuard.h"
#include "SysUtilsMX.h"
#include "Exception.h"
#include "AppUtilsMX.h"
#include "DialogService.h"
#include "JclSimpleXMLMX.h"
#include "ProgramFolder.h"
#include "uUrServiceWrapper.h"
#include "uUrSpol.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Overrides the help folder for every THelpXml; while it is empty, FileName falls back to the
// program's own help folder.
QString g_helpDir;

std::unique_ptr<TJclSimpleXMLMX> newHelpDoc()
{
    auto doc = CreateSimpleXML();
    doc->Prolog().Encoding = QStringLiteral("windows-1250");
    doc->Prolog().Standalone = true;
    return doc;
}

// The direct child of `form` that holds `control`, when it is a frame.
QWidget *frameOf(QWidget *control, QWidget *form)
{
    // The walk starts at the parent, so a control is not taken for its own frame, and it ends
    // below the form. With nested frames the innermost one wins.
    for (QWidget *w = control ? control->parentWidget() : nullptr; w && w != form; w = w->parentWidget())
        if (w->property("urFrame").toBool()) return w;
    return nullptr;
}

} // namespace

// --- THelpXml ---

THelpXml::THelpXml(QString prefix) : m_prefix(std::move(prefix)), m_doc(newHelpDoc()) {}

THelpXml::~THelpXml() = default;

// Affects file names built from now on. A document already loaded keeps its content until Reset
// and another EnsureLoaded.
void THelpXml::SetHelpDir(const QString &dir)
{
    g_helpDir = dir;
}

// Joins folder, prefix, application code and an optional "U" for the user's file. With the prefix
// "PopisEditor", no code set and no service wrapper, the user's file is PopisEditorPvrU.xml and
// the common one PopisEditorPvr.xml.
QString THelpXml::FileName(bool user) const
{
    QString dir = g_helpDir;
    if (dir.isEmpty() && ProgramFolder::exists()) dir = ProgramFolder::instance().path(ProgramFolder::Sub::Help);
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    QString apl = m_aplKod;
    if (apl.isEmpty()) apl = UrServiceWrapper() ? AplZkratka(UrServiceWrapper()->Apl()) : QStringLiteral("Pvr");
    return dir + m_prefix + apl + (user ? QStringLiteral("U") : QString()) + QStringLiteral(".xml");
}

void THelpXml::EnsureLoaded()
{
    // Any item under the root counts as loaded, so repeated calls cost nothing; a document that is
    // still empty looks for the files again.
    if (m_doc->Root().Items().Count() > 0) return;
    // The user's file is tried first, and the first file that exists ends the search. The two are
    // not merged, so the common file is read only when there is no user's file.
    for (bool user : {true, false}) {
        const QString name = FileName(user);
        if (!QFileInfo::exists(name)) continue;
        try {
            m_doc->LoadFromFile(name);
        } catch (const Exception &) {
            // A damaged help file leaves the help empty; it is not rewritten unasked.
            m_doc = newHelpDoc();
        }
        // Writing keeps the encoding the files have.
        m_doc->Prolog().Encoding = QStringLiteral("windows-1250");
        return;
    }
}

// Drops the texts in memory, unsaved ones included, so that the next EnsureLoaded reads from disk
// again.
void THelpXml::Reset()
{
    m_doc = newHelpDoc();
}

// An empty item asks for the value of the key element itself. A missing element at either level
// gives an empty string, which callers cannot tell from an empty text.
QString THelpXml::Text(const QString &key, const QString &item) const
{
    const SimpleXmlElem *e = m_doc->Root().Items().ItemNamed(key);
    if (e && !item.isEmpty()) e = e->Items().ItemNamed(item);
    return e ? e->Value : QString();
}

// Writes the whole document, including texts that came from the common file, and only ever to the
// user's file. It must be complete because EnsureLoaded will then read nothing else.
void THelpXml::SaveUser() const
{
    m_doc->Root().Name = QStringLiteral("root");
    m_doc->SaveToFile(FileName(true));
}

// One document for the whole program, created at first use: a text changed in one form is found by
// the panels of all the others.
THelpXml &EditorHelp()
{
    static THelpXml doc(QStringLiteral("PopisEditor"));
    return doc;
}

THelpXml &WizardHelp()
{
    static THelpXml doc(QStringLiteral("PopisPruvodce"));
    return doc;
}

// Edits the text as source, with its HTML tags visible, while the panel renders it as rich text.
// On cancel it returns false and leaves text untouched.
bool EditHelpText(QString &text, QWidget *parent)
{
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("fInputLinkLabel"));
    dlg.setWindowTitle(QStringLiteral("HTML editor"));
    auto *l = new QVBoxLayout(&dlg);
    auto *edit = new QPlainTextEdit(&dlg);
    edit->setObjectName(QStringLiteral("Memo"));
    edit->setPlainText(text);
    l->addWidget(edit);
    auto *buttons = new QDialogButtonBox(&dlg);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    l->addWidget(buttons);
    dlg.resize(420, 260);
    if (Dialogs().exec(dlg, DialogRequest{QStringLiteral("InputLinkLabel"), dlg.windowTitle(), text,
                                          {QStringLiteral("OK"), QStringLiteral("Storno")}, 0}) != QDialog::Accepted)
        return false;
    text = edit->toPlainText();
    return true;
}

// --- TKratkyPopisPanel ---

int TKratkyPopisPanel::PanelWidth()
{
    return ScaleByDPI(148);
}

TKratkyPopisPanel *TKratkyPopisPanel::Attach(IKratkyPopisForm *host)
{
    QWidget *form = host->KratkyPopisWidget();
    const QScreen *screen = QApplication::primaryScreen();
    const int workWidth = screen ? screen->availableGeometry().width() : 0;
    // Without room for the wider form there is no panel, and the caller gets null. At an unscaled
    // 148, a form 1800 wide on a 1920 work area would need 1948 and is refused. With no screen the
    // work width is 0, which also refuses.
    if (form->width() + PanelWidth() >= workWidth) return nullptr;
    EditorHelp().EnsureLoaded();
    auto *panel = new TKratkyPopisPanel(host);
    if (auto *box = dynamic_cast<QBoxLayout *>(form->layout())) box->insertWidget(0, panel);
    form->resize(form->width() + PanelWidth(), form->height());
    // The minimum grows as well, or the form could be shrunk until the panel took space its
    // controls need.
    form->setMinimumWidth(form->minimumWidth() + PanelWidth());
    // The panel is the context object of the connection, so Qt drops the connection when the panel
    // is destroyed and the captured pointer is not used afterwards.
    QObject::connect(qApp, &QApplication::focusChanged, panel, Guarded([panel](QWidget *, QWidget *now) {
        panel->ActiveControlChanged(now);
    }));
    return panel;
}

TKratkyPopisPanel::TKratkyPopisPanel(IKratkyPopisForm *host)
    : QWidget(host->KratkyPopisWidget()), m_form(host->KratkyPopisWidget()), m_host(host)
{
    setObjectName(QStringLiteral("PanelKratkyPopis"));
    setFixedWidth(PanelWidth());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *krok = new QGroupBox(QStringLiteral("Právě prováděný krok"), this);
    outer->addWidget(krok);
    auto *kl = new QVBoxLayout(krok);
    // An empty logo name leaves out the caption as well as the picture. The caption copies the
    // window title as it is at construction.
    if (!host->GetLogoResNameForPanel().isEmpty()) {
        auto *logo = new QLabel(krok);
        logo->setObjectName(QStringLiteral("ImageLogo"));
        logo->setFixedSize(48, 48);
        logo->setPixmap(QPixmap(QStringLiteral(":/glyphs/%1.png").arg(host->GetLogoResNameForPanel())));
        kl->addWidget(logo, 0, Qt::AlignHCenter);
        auto *caption = new QLabel(m_form->windowTitle(), krok);
        caption->setObjectName(QStringLiteral("LabelCaption"));
        caption->setAlignment(Qt::AlignHCenter);
        caption->setWordWrap(true);
        kl->addWidget(caption);
    }
    auto *napoveda = new QGroupBox(QStringLiteral("Nápověda"), krok);
    auto *nl = new QVBoxLayout(napoveda);
    nl->setContentsMargins(4, 4, 4, 4);
    m_text = new QLabel(napoveda);
    m_text->setObjectName(QStringLiteral("LinkLabelKratkyPopis"));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::RichText);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setMouseTracking(true);
    // The label covers most of the help box and receives the mouse events there, so the panel has
    // to watch them through a filter; tracking delivers moves without a pressed button.
    m_text->installEventFilter(this);
    nl->addWidget(m_text, 1);
    m_button = new QPushButton(QStringLiteral("Upravit text"), napoveda);
    m_button->setObjectName(QStringLiteral("SpeedButtonKratkyPopis"));
    m_button->setFlat(true);
    m_button->setFixedSize(ScaleByDPI(68), ScaleByDPI(17));
    m_button->setVisible(false);
    nl->addWidget(m_button, 0, Qt::AlignHCenter);
    kl->addWidget(napoveda, 1);
    QObject::connect(m_button, &QPushButton::clicked, this, Guarded([this] { UpravitKratkyPopisClick(); }));
    m_timer = new QTimer(this);
    QObject::connect(m_timer, &QTimer::timeout, this, Guarded([this] { updateButton(); }));
    setMouseTracking(true);
}

// Only observes: the event goes on to the base class in every case. Exceptions are swallowed
// because they must not pass through Qt's event delivery.
bool TKratkyPopisPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Leave) {
        try {
            updateButton();
        } catch (...) {
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TKratkyPopisPanel::updateButton()
{
    // Stops the polling once the form is hidden or the application is closing.
    if (!m_form->isVisible() || QCoreApplication::closingDown()) {
        m_timer->stop();
        return;
    }
    // The button shows while the mouse is over its place.
    const QRect r(m_button->mapToGlobal(QPoint(0, 0)), m_button->size());
    // underMouse() is asked of the panel itself, so the pointer over the panel shows the button
    // too, not just over the button's own rectangle.
    const bool inside = r.contains(QCursor::pos()) || underMouse();
    m_button->setVisible(inside);
    // Leaving may bring no further mouse event here, so the position is checked again every 500 ms
    // while the button shows, and the timer stops once it is hidden.
    if (inside) m_timer->start(500);
    else m_timer->stop();
}

// The key is the object name, prefixed by the frame's name inside a frame: "edNazev" in the frame
// "frAdresa" gives the owner "frAdresa" and the key "frAdresa_edNazev". A null control leaves
// everything empty.
void TKratkyPopisPanel::GetActiveControlKey(QWidget *control, bool &inFrame, QString &ownerName,
                                           QString &controlKey) const
{
    inFrame = false;
    ownerName.clear();
    controlKey.clear();
    if (!control) return;
    controlKey = control->objectName();
    if (QWidget *frame = frameOf(control, m_form)) {
        inFrame = true;
        ownerName = frame->objectName();
        controlKey = ownerName + QLatin1Char('_') + controlKey;
    }
}

// A text stored for this form wins over the one the frame shares among forms. fromForm turns false
// only when the shared text was found; it stays true when there is no text at all, so callers must
// also test for an empty result.
QString TKratkyPopisPanel::GetKratkyPopisText(QWidget *control, bool &fromForm) const
{
    fromForm = true;
    const THelpXml &help = EditorHelp();
    if (help.Doc().Root().Items().Count() == 0) return {};
    bool inFrame = false;
    QString owner, key;
    GetActiveControlKey(control, inFrame, owner, key);
    if (key.isEmpty()) return {};
    QString text = help.Text(m_host->GetKratkyPopisKey(), key);
    if (text.isEmpty() && inFrame) {
        text = help.Text(owner, key);
        if (!text.isEmpty()) fromForm = false;
    }
    return text;
}

void TKratkyPopisPanel::ActiveControlChanged(QWidget *control)
{
    // Focus moving to another window, to nothing, or while the form's events are locked keeps the
    // last text on show.
    if (!m_form->isVisible() || m_host->LockEvent() || !control || control->window() != m_form) return;
    // Clicking the edit button may focus it; the text must stay with the control it describes.
    if (control == m_button) return;
    m_control = control;
    bool fromForm = true;
    m_text->setText(GetKratkyPopisText(control, fromForm));
}

QString TKratkyPopisPanel::CurrentText() const
{
    return m_text->text();
}

void TKratkyPopisPanel::UpravitKratkyPopisClick()
{
    // The text belongs to the control shown now; the focus coming back when
    // the editor closes must not move it to another control.
    const QPointer<QWidget> control = m_control;
    QString text = m_text->text();
    // The QPointer turns null if the control was destroyed while the editor was open; then there
    // is nothing to attach the text to.
    if (!EditHelpText(text, m_form) || !control) return;
    TFormLockEvent lock(*m_host);
    m_control = control;
    bool inFrame = false;
    QString owner, key;
    GetActiveControlKey(control, inFrame, owner, key);
    if (key.isEmpty()) return;
    QString formKey = m_host->GetKratkyPopisKey();
    bool jenFormular = true;
    bool fromForm = true;
    const QString current = GetKratkyPopisText(control, fromForm);
    // The question comes up only inside a frame and only when this form has no text of its own.
    // Once it has one, the edit goes to that text without asking.
    if (inFrame && (!fromForm || current.isEmpty())) {
        int answer = -1;
        try {
            answer = UserDialog(QStringLiteral("Má být krátká nápověda změněna ve všech formulářích ?"),
                                QStringLiteral("Uložit"), {QStringLiteral("Ano"), QStringLiteral("Ne")}, false,
                                MB_ICONINFORMATION);
        } catch (const EAbort &) {
            return;
        }
        // 0 is "Ano": the text goes under the frame's name and serves each form that has none of
        // its own. 1 is "Ne" and keeps the form's key; any other answer ends without saving.
        if (answer == 0) {
            formKey = owner;
            jenFormular = false;
        } else if (answer != 1) {
            return;
        }
    }
    THelpXml &help = EditorHelp();
    SimpleXmlElem &root = help.Doc().Root();
    root.Name = QStringLiteral("root");
    SimpleXmlElem *formElem = root.Items().ItemNamed(formKey);
    if (!formElem) formElem = &root.Items().Add(formKey);
    SimpleXmlElem *item = formElem->Items().ItemNamed(key);
    if (!item) {
        item = &formElem->Items().Add(key, text);
    } else {
        // An existing item is reused, and its properties are cleared so that the ones added below
        // do not pile up with each edit.
        item->Value = text;
        item->Properties().Clear();
    }
    // Only a text of this form records its owner: "-1" and the frame's name for a control in a
    // frame, "0" and an empty name otherwise.
    if (jenFormular) {
        item->Properties().Add(QStringLiteral("OwnerForm"), inFrame ? QStringLiteral("-1") : QStringLiteral("0"));
        item->Properties().Add(QStringLiteral("OwnerFormName"), inFrame ? owner : QString());
    }
    help.SaveUser();
    // Looks the text up again instead of showing the typed one, so the panel displays what the
    // next focus change would find.
    m_text->setText(GetKratkyPopisText(control, fromForm));
}
