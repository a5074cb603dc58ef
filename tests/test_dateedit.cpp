#include "platform/widgets/DateEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>

// The date editor as a window is torn down: its field loses the focus while the editor is half
// destroyed and must not take the typed text then.
class TestDateEdit : public QObject {
    Q_OBJECT
private slots:
    void destroyedEditorTakesNoTypedText_data();
    void destroyedEditorTakesNoTypedText();
};

void TestDateEdit::destroyedEditorTakesNoTypedText_data() {
    QTest::addColumn<bool>("withParentWindow");
    QTest::addColumn<bool>("windowDestroyed");
    QTest::newRow("window destroyed") << true << true;
    QTest::newRow("editor deleted from its window") << true << false;
    QTest::newRow("editor alone") << false << false;
}

void TestDateEdit::destroyedEditorTakesNoTypedText() {
    QFETCH(bool, withParentWindow);
    QFETCH(bool, windowDestroyed);
    auto window = std::make_unique<QWidget>();
    auto* editor = new DateEdit(withParentWindow ? window.get() : nullptr);
    QWidget* shown = withParentWindow ? window.get() : editor;
    shown->show();
    shown->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(shown));
    editor->editor()->setFocus();
    QTRY_VERIFY(editor->editor()->hasFocus());
    QTest::keyClicks(editor->editor(), QStringLiteral("02032026"));

    int changes = 0;
    connect(editor, &DateEdit::valueChanged, this, [&changes] { ++changes; });
    connect(editor, &DateEdit::closeUp, this, [&changes] { ++changes; });
    if (windowDestroyed)
        window.reset();
    else
        delete editor;
    QCOMPARE(changes, 0);
}

QTEST_MAIN(TestDateEdit)
#include "test_dateedit.moc"
