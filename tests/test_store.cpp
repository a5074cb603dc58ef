/*
 * Exercises the store layer, partly on its own and mostly against test databases built by
 * TestDatabase. The SQL text helpers are checked first: turning named parameters into positional
 * ones and splitting scripts. Then come Connection's location handling and open failures, and
 * Query's binding by position, fetching, refreshing, updating and copied rows. Data-driven cases
 * repeat checks over the UTF8, WIN1252 and NONE database character sets. Across them, texts must
 * read back the same, keys taken from rows must find those rows again in updates, and change
 * fingerprints must work.
 */
#include "StationTestMain.h"
#include "TestDatabase.h"
#include "store/CallListStatements.h"
#include "store/ChangeCheck.h"
#include "store/Connection.h"
#include "store/DbError.h"
#include "store/Query.h"
#include "store/SqlText.h"

#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace store;

class TestStore : public QObject {
    Q_OBJECT
private slots:
    void positionalParameters_data();
    void positionalParameters();
    void scriptSplitting_data();
    void scriptSplitting();
    void locationIsTrimmed();
    void openFailures_data();
    void openFailures();
    void specialFilesAreRefused();
    void waitingPatientsOfADate();
    void refreshSeesRowsCommittedMeanwhile();
    void refreshOfAClosedQueryFails();
    void updateChangesEveryRowOfTheKeys();
    void datesReadAsTextAndAsMoments();
    void fixedCharKeepsOrTrimsBlanks();
    void manyRowsReadBackAndKeptRowsStay();
    void keysOfSingleByteColumnsMatchTheirRows_data();
    void keysOfSingleByteColumnsMatchTheirRows();
    void longTextIsReadWhole_data();
    void longTextIsReadWhole();
    void changeCheckSeesTextsOfEveryCharacterSet_data();
    void changeCheckSeesTextsOfEveryCharacterSet();
    void statementTextsAreStoredExactly();
};

// Each row gives a statement, the text expected with ? in place of every named parameter, and the
// names in their order of appearance.
void TestStore::positionalParameters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QStringList>("names");
    // A name may hold digits and underscores, as B_2 shows.
    QTest::newRow("two names") << "where A=:A and B=:B_2"
                               << "where A=? and B=?"
                               << QStringList{QStringLiteral("A"), QStringLiteral("B_2")};
    // A colon inside a single-quoted literal is left as text and not listed as a parameter.
    QTest::newRow("inside quotes") << "where A=':A' and B=:B"
                                   << "where A=':A' and B=?" << QStringList{QStringLiteral("B")};
    QTest::newRow("a colon alone") << "select 'x:y', :P from T"
                                   << "select 'x:y', ? from T" << QStringList{QStringLiteral("P")};
    // A doubled quote does not end the literal, so the :X after it is still inside quotes.
    QTest::newRow("doubled quote stays inside")
        << "where A='it''s :X' and B=:B"
        << "where A='it''s :X' and B=?" << QStringList{QStringLiteral("B")};
    // Names in a line comment or a block comment are neither replaced nor listed, and the comments
    // are kept in the text.
    QTest::newRow("comments") << "select :A -- not :B\n/* nor :C */ from T"
                              << "select ? -- not :B\n/* nor :C */ from T"
                              << QStringList{QStringLiteral("A")};
    // A double-quoted identifier is treated like a literal, so only :X becomes a parameter.
    QTest::newRow("quoted identifier")
        << "select \":Q\" from T where X=:X"
        << "select \":Q\" from T where X=?" << QStringList{QStringLiteral("X")};
}

void TestStore::positionalParameters() {
    QFETCH(QString, text);
    QFETCH(QString, sent);
    QFETCH(QStringList, names);
    QStringList found;
    // The names are collected into the list passed by pointer, which starts empty for each row.
    QCOMPARE(sql::toPositional(text, &found), sent);
    QCOMPARE(found, names);
}

void TestStore::scriptSplitting_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");
    // The lone semicolon makes a blank piece, which is dropped; blanks around each statement and
    // its semicolon are stripped.
    QTest::newRow("two statements, blank pieces")
        << "create table T (A int);\n ; insert into T values (1);"
        << QStringList{QStringLiteral("create table T (A int)"),
                       QStringLiteral("insert into T values (1)")};
    // A semicolon inside a quoted literal does not split, and a last statement without a semicolon
    // is still kept.
    QTest::newRow("semicolon in a literal")
        << "insert into T values ('a;b'); select 1 from T"
        << QStringList{QStringLiteral("insert into T values ('a;b')"),
                       QStringLiteral("select 1 from T")};
    // Comments are removed from the output, and semicolons inside them do not split.
    QTest::newRow("comments dropped")
        << "-- a table; not split here\ncreate table T (A int); /* ; */ drop table T"
        << QStringList{QStringLiteral("create table T (A int)"), QStringLiteral("drop table T")};
    // A script of only blanks and a comment gives an empty list.
    QTest::newRow("nothing") << " -- only a comment\n" << QStringList{};
}

void TestStore::scriptSplitting() {
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    QCOMPARE(sql::splitScript(script), statements);
}

void TestStore::locationIsTrimmed() {
    Connection connection;
    // Leading blanks, a tab, a control character and a trailing carriage return are all expected
    // to be trimmed before database() reports the location.
    connection.setDatabase(QStringLiteral(" \t/data/x.fdb\x01 \r"));
    QCOMPARE(connection.database(), QStringLiteral("/data/x.fdb"));
}

void TestStore::openFailures_data() {
    QTest::addColumn<QString>("location");
    // For every location, open() must throw DbError and leave the connection closed: empty, blank,
    // absent file, or a host and port with no server.
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks only") << QStringLiteral("   ");
    QTest::newRow("wrong path") << QStringLiteral("/nowhere/at/all.fdb");
    QTest::newRow("no server on that port") << QStringLiteral("127.0.0.1/1:/tmp/x.fdb");
}

void TestStore::openFailures() {
    QFETCH(QString, location);
    Connection connection;
    connection.setDatabase(location);
    QVERIFY_THROWS_EXCEPTION(DbError, connection.open());
    QVERIFY(!connection.isOpen());
}

// The engine may block for ever opening a pipe; a local path that is not a regular file is refused
// before it is handed to the engine.
void TestStore::specialFilesAreRefused() {
    QTemporaryDir folder;
    const QString pipe = folder.filePath(QStringLiteral("pipe.fdb"));
    // mkfifo returns 0 on success. Mode 0600 gives the owner read and write rights only.
    QVERIFY(mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    // A named pipe, a directory and a character device are each passed through the same check.
    for (const QString& location : {pipe, folder.path(), QStringLiteral("/dev/zero")}) {
        Connection connection;
        connection.setDatabase(location);
        try {
            connection.open();
            QFAIL("opened");
        } catch (const DbError& error) {
            // The refusal is recognised by its French message text, so changing that wording means
            // changing this check.
            QVERIFY2(
                QString::fromUtf8(error.what()).contains(QStringLiteral("n'est pas un fichier")),
                error.what());
        }
        QVERIFY(!connection.isOpen());
    }
}

void TestStore::waitingPatientsOfADate() {
    // The fixture is expected to hold three rows that pass the waiting statement's filter for this
    // date.
    TestDatabase db({QStringLiteral("small_morning.sql")});
    Connection connection;
    db.connect(connection);
    const auto text = statements::waitingPatients();
    Query query(connection, text.lines, text.settings);
    // Parameter 0 is DAT_VIS, the statement's only parameter, as the last test shows.
    query.bindDate(0, QDate(2026, 3, 2));
    query.open();
    QCOMPARE(query.recordCount(), 3);
    QStringList names;
    for (query.first(); !query.eof(); query.next())
        names << query.fieldText("NUM_PAS") + QLatin1Char(' ') + query.fieldText("NOM_PAS") +
                     QLatin1Char(' ') + query.fieldText("PRE_PAS");
    // The statement has DISTINCT but no order by, so the names are sorted before comparing.
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("1 Lefèvre Hélène"),
                                 QStringLiteral("2 Benaïssa François"), QStringLiteral("3  Zoé")}));
}

void TestStore::refreshSeesRowsCommittedMeanwhile() {
    TestDatabase db({QStringLiteral("small_morning.sql")});
    Connection connection;
    db.connect(connection);
    const auto text = statements::waitingPatients();
    Query query(connection, text.lines, text.settings);
    query.bindDate(0, QDate(2026, 3, 2));
    query.open();
    QCOMPARE(query.recordCount(), 3);

    Connection other;
    db.connect(other);
    // The insert is made through a second connection, so seeing it below shows refresh() re-runs
    // the query and does not reuse its old result.
    other.executeImmediate(QStringLiteral(
        "insert into LISTE_TIRVO values (7, '02/03/2026004', '4', 'Dupré', 'Noémie', "
        "'2026-03-02', null, 'F', '', 1, 'COAG', 2)"));
    query.refresh();
    QCOMPARE(query.recordCount(), 4);
}

void TestStore::refreshOfAClosedQueryFails() {
    TestDatabase db({});
    Connection connection;
    db.connect(connection);
    const auto text = statements::waitingPatients();
    Query query(connection, text.lines, text.settings);
    query.bindDate(0, QDate(2026, 3, 2));
    // refresh() throws before the first open, re-runs once the query is open, and throws again
    // after close.
    QVERIFY_THROWS_EXCEPTION(DbError, query.refresh());
    query.open();
    query.refresh();
    query.close();
    QVERIFY_THROWS_EXCEPTION(DbError, query.refresh());
}

void TestStore::updateChangesEveryRowOfTheKeys() {
    TestDatabase db({QStringLiteral("small_morning.sql")});
    // A second row with the same visit code and analysis is added, so the update bound to those
    // two values is expected to touch two rows.
    db.execute(QStringLiteral("insert into LISTE_TIRVO values (8, '02/03/2026001', '1', "
                              "'Lefèvre', 'Hélène', '2026-02-20', null, 'F', null, 255, 'HÉMATO', "
                              "12695295)"));
    Connection connection;
    db.connect(connection);
    const auto text = statements::markServed();
    Query update(connection, text.lines, text.settings);
    update.bindText(0, QStringLiteral("02/03/2026001"));
    update.bindText(1, QStringLiteral("HÉMATO"));
    QCOMPARE(update.execute(), 2);
    update.bindText(0, QStringLiteral("0"));
    update.bindText(1, QStringLiteral("0"));
    // Keys that match no row give 0 affected rows rather than an exception.
    QCOMPARE(update.execute(), 0);
}

void TestStore::datesReadAsTextAndAsMoments() {
    TestDatabase db({});
    db.execute(QStringLiteral("create table T (S timestamp, D date); "
                              "insert into T values ('2026-03-02 07:31:05', '2026-03-01')"));
    Connection connection;
    db.connect(connection);
    Query query(connection, {QStringLiteral("select S, D from T")});
    query.open();
    // A timestamp reads as ISO text with a T between date and time.
    QCOMPARE(query.fieldText("S"), QStringLiteral("2026-03-02T07:31:05"));
    // A date column reads as midnight of its day, both as text and as a QDateTime.
    QCOMPARE(query.fieldText("D"), QStringLiteral("2026-03-01T00:00:00"));
    QCOMPARE(query.fieldDateTime("S"), QDateTime(QDate(2026, 3, 2), QTime(7, 31, 5)));
    QCOMPARE(query.fieldDateTime("D"), QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
}

void TestStore::fixedCharKeepsOrTrimsBlanks() {
    TestDatabase db({});
    db.execute(QStringLiteral("create table T (C char(5), V varchar(5)); "
                              "insert into T values ('ab', 'ab ')"));
    Connection connection;
    db.connect(connection);
    // With trimFixedChar off, the char(5) value keeps its padding to five characters.
    Query kept(connection, {QStringLiteral("select C, V from T")}, {.trimFixedChar = false});
    kept.open();
    QCOMPARE(kept.fieldText("C"), QStringLiteral("ab   "));
    QCOMPARE(kept.fieldText("V"), QStringLiteral("ab "));
    // Default settings trim a char column's padding, but a varchar's own trailing blank stays.
    Query trimmed(connection, {QStringLiteral("select C, V from T")});
    trimmed.open();
    QCOMPARE(trimmed.fieldText("C"), QStringLiteral("ab"));
    QCOMPARE(trimmed.fieldText("V"), QStringLiteral("ab "));
}

// Rows are fetched into blocks of memory; rows on both sides of a block's end read back whole, and
// the rows of a run stay readable after the query runs again or closes.
void TestStore::manyRowsReadBackAndKeptRowsStay() {
    TestDatabase db({});
    Connection connection;
    db.connect(connection);
    // D counts 0 to 59 and N pairs each A with each B as A * 60 + B + 1, giving 1 to 3600, of
    // which :LAST keeps the first ones.
    Query query(connection,
                {QStringLiteral("with recursive D as (select 0 as I from rdb$database union all "
                                "select I + 1 from D where I < 59),"),
                 QStringLiteral("N as (select A.I * 60 + B.I + 1 as I from D A cross join D B)"),
                 QStringLiteral("select iif(mod(I, 3) = 0, null, 'p' || I) as P, I, "
                                "cast(lpad('', mod(I, 37), 'é') || I as varchar(60)) as T, "
                                "iif(mod(I, 5) = 0, null, I * 3) as M from N"),
                 QStringLiteral("where I <= :LAST order by I")});
    // Binding 3000 keeps 3000 of the 3600 numbers, enough rows to cross the ends of fetch blocks.
    query.bindInteger(0, 3000);
    query.open();
    // kept must stay readable after the refresh with 2 and the close below.
    const store::Rows kept = query.rows();
    QCOMPARE(kept.count(), 3000);
    const int number = kept.column("I");
    const int text = kept.column("T");
    const int multiple = kept.column("M");
    const int first = kept.column("P");
    query.bindInteger(0, 2);
    query.refresh();
    QCOMPARE(query.recordCount(), 2);
    query.close();
    for (int row = 0; row < kept.count(); ++row) {
        const int i = row + 1;
        if (kept.integer(row, number) != i ||
            kept.text(row, text) != QString(i % 37, QChar(u'é')) + QString::number(i) ||
            kept.isNull(row, multiple) != (i % 5 == 0) ||
            kept.text(row, first) != (i % 3 == 0 ? QString() : QStringLiteral("p%1").arg(i)) ||
            (i % 5 != 0 && kept.integer(row, multiple) != i * 3))
            QFAIL(qPrintable(QStringLiteral("row %1 reads back wrong").arg(row)));
    }
    // A row index one past the last and an unknown column name both throw DbError.
    QVERIFY_THROWS_EXCEPTION(DbError, kept.text(3000, text));
    QVERIFY_THROWS_EXCEPTION(DbError, kept.column("NOPE"));

    // A row wider than a block (36,000 bytes of text), between two short ones.
    const QString column = QStringLiteral("cast(lpad('', iif(I = 1, 4000, 1), '€') as "
                                          "varchar(4000)) as %1");
    Query wide(connection, {QStringLiteral("with recursive D as (select 0 as I from rdb$database "
                                           "union all select I + 1 from D where I < 2)"),
                            QStringLiteral("select %1, %2, %3, I from D order by I")
                                .arg(column.arg(QLatin1Char('A')), column.arg(QLatin1Char('B')),
                                     column.arg(QLatin1Char('C')))});
    // D counts 0 to 2, so the wide row sits at index 1, between two short rows.
    wide.open();
    const store::Rows wideRows = wide.rows();
    QCOMPARE(wideRows.count(), 3);
    // Column 2 is C, the last of the three wide text columns.
    QCOMPARE(wideRows.text(1, 2), QString(4000, u'€'));
    QCOMPARE(wideRows.text(0, 0), QStringLiteral("€"));
    QCOMPARE(wideRows.text(2, 1), QStringLiteral("€"));
    // Column 3 is I, read correctly on the row after the wide one.
    QCOMPARE(wideRows.integer(2, 3), 2);
}

void TestStore::keysOfSingleByteColumnsMatchTheirRows_data() {
    QTest::addColumn<QString>("databaseCharSet");
    QTest::addColumn<QString>("insert");
    QTest::newRow("UTF8 database") << "UTF8"
                                   << "insert into T (K, N) values ('HÉMATO', 'Hélène')";
    // The same accented key and name are stored in each database character set.
    QTest::newRow("WIN1252 database") << "WIN1252"
                                      << "insert into T (K, N) values ('HÉMATO', 'Hélène')";
    // A legacy database of character set NONE holds Windows-1252 bytes.
    QTest::newRow("NONE database, Windows-1252 bytes")
        << "NONE"
        << "insert into T (K, N) values (x'48C94D41544F', x'48E96CE86E65')";
}

void TestStore::keysOfSingleByteColumnsMatchTheirRows() {
    QFETCH(QString, databaseCharSet);
    QFETCH(QString, insert);
    TestDatabase db({}, false, databaseCharSet);
    db.execute(QStringLiteral("create table T (K varchar(30), N varchar(30), VALIDE varchar(5))"));
    db.execute(insert);
    Connection connection;
    db.connect(connection);
    Query rows(connection, {QStringLiteral("select K, N from T")});
    rows.open();
    // The texts read back the same whatever the database's character set.
    QCOMPARE(rows.fieldText("K"), QStringLiteral("HÉMATO"));
    QCOMPARE(rows.fieldText("N"), QStringLiteral("Hélène"));

    Query update(connection, {QStringLiteral("update T set VALIDE='True' where K=:K")});
    // The key is bound back through fieldKey, and the update must find exactly one row in each
    // character set.
    update.bindText(0, rows.fieldKey("K"));
    QCOMPARE(update.execute(), 1);
}

// The UTF8 connection describes a column of a single-byte character set as UTF8 of at most 8,191
// characters; a longer value used to fail the whole fetch. Each case puts such a value between two
// ordinary rows: every row reads back, the long one whole, and its key finds its row again. The
// last row's Windows-1252 bytes happen to be valid UTF-8 too.
void TestStore::longTextIsReadWhole_data() {
    QTest::addColumn<QString>("databaseCharSet");
    QTest::addColumn<QString>("keyType");
    QTest::addColumn<QString>("textType");
    QTest::addColumn<QString>("longValue"); // SQL, evaluated by the server
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("fixedWidth"); // 0: variable length
    // Every 32000-long server value must read back as "éa" repeated 16000 times.
    const QString pairs = QStringLiteral("éa").repeated(16000);
    const QString win1252Pairs =
        QStringLiteral("lpad(cast('' as varchar(1) character set WIN1252), 32000, "
                       "cast(x'E961' as varchar(2) character set WIN1252))");
    QTest::newRow("WIN1252 varchar in a UTF8 database")
        << "UTF8"
        << "varchar(13)"
        << "varchar(32000) character set WIN1252" << win1252Pairs << pairs << 0;
    QTest::newRow("WIN1252 database") << "WIN1252"
                                      << "varchar(13)"
                                      << "varchar(32000)" << win1252Pairs << pairs << 0;
    // The char(9000) column holds 8500 characters, so untrimmed reads expect 500 trailing blanks,
    // padded up to fixedWidth.
    QTest::newRow("WIN1252 char") << "WIN1252"
                                  << "varchar(13)"
                                  << "char(9000)"
                                  << "lpad(cast('' as varchar(1) character set WIN1252), 8500, "
                                     "cast(x'E961' as varchar(2) character set WIN1252))"
                                  << QStringLiteral("éa").repeated(4250) << 9000;
    QTest::newRow("NONE database, Windows-1252 bytes")
        << "NONE"
        << "varchar(13)"
        << "varchar(32000)"
        << "lpad(cast('' as varchar(1) character set NONE), 32000, x'E961')" << pairs << 0;
    // Described exactly as a cut single-byte column: 8,191 characters of 4 bytes.
    QTest::newRow("UTF8 at its longest") << "UTF8"
                                         << "varchar(13)"
                                         << "varchar(8191)"
                                         << "lpad('', 8191, 'é')" << QString(8191, u'é') << 0;
    // Here the key column itself is long, so its key must also work when bound back in the update.
    QTest::newRow("long WIN1252 key column")
        << "UTF8"
        << "varchar(9000) character set WIN1252"
        << "varchar(32000) character set WIN1252" << win1252Pairs << pairs << 0;
}

void TestStore::longTextIsReadWhole() {
    QFETCH(QString, databaseCharSet);
    QFETCH(QString, keyType);
    QFETCH(QString, textType);
    QFETCH(QString, longValue);
    QFETCH(QString, expected);
    QFETCH(int, fixedWidth);
    TestDatabase db({}, false, databaseCharSet);
    db.execute(
        QStringLiteral("create table T (K %1, N %2, VALIDE varchar(5))").arg(keyType, textType));
    // Ordering by K puts the long value between two ordinary rows: '1 CODE', '2 CODÉ', '3 CODE'.
    db.execute(QStringLiteral("insert into T (K, N) values ('1 CODE', 'Hélène'); "
                              "insert into T (K, N) values ('2 CODÉ', %1); "
                              "insert into T (K, N) values ('3 CODE', 'Ã©')")
                   .arg(longValue));
    Connection connection;
    db.connect(connection);
    // Each pass reads the same rows, trimmed and then untrimmed. leftJustified with width 0
    // returns the text unchanged, so only the char case is padded.
    for (const bool trim : {true, false}) {
        const auto shown = [&](const QString& text) {
            return trim ? text : text.leftJustified(fixedWidth);
        };
        Query rows(connection, {QStringLiteral("select K, N from T order by K")},
                   {.trimFixedChar = trim});
        QVERIFY_THROWS_NO_EXCEPTION(rows.open());
        QCOMPARE(rows.recordCount(), 3);
        QCOMPARE(rows.fieldText("N"), shown(QStringLiteral("Hélène")));
        rows.next();
        QCOMPARE(rows.fieldKey("K").toString(), QStringLiteral("2 CODÉ"));
        const QString value = rows.fieldText("N");
        // Sizes are compared first, and QVERIFY rather than QCOMPARE checks the text, so a failure
        // does not print tens of thousands of characters.
        QCOMPARE(value.size(), shown(expected).size());
        QVERIFY(value == shown(expected));
        rows.next();
        QCOMPARE(rows.fieldText("N"), shown(QStringLiteral("Ã©")));

        // seek(1) returns to the long row, so its key is the one bound. The update must match that
        // one row in both passes.
        rows.seek(1);
        Query update(connection, {QStringLiteral("update T set VALIDE='True' where K=:K")});
        update.bindText(0, rows.fieldKey("K"));
        QCOMPARE(update.execute(), 1);
    }
}

// The live board's check sums a date's texts in the database. A legacy NONE database holds
// Windows-1252 bytes, which the check used to meet with a literal of the connection's UTF8: the
// check failed ("Malformed string") and the board stopped following the call list.
void TestStore::changeCheckSeesTextsOfEveryCharacterSet_data() {
    QTest::addColumn<QString>("databaseCharSet");
    QTest::addColumn<QString>("fixture");
    QTest::newRow("UTF8") << "UTF8"
                          << "small_morning.sql";
    QTest::newRow("WIN1252") << "WIN1252"
                             << "small_morning.sql";
    QTest::newRow("NONE, Windows-1252 bytes") << "NONE"
                                              << "served_single_byte.sql";
}

void TestStore::changeCheckSeesTextsOfEveryCharacterSet() {
    QFETCH(QString, databaseCharSet);
    QFETCH(QString, fixture);
    // The NONE case uses its own fixture of single-byte data; the other character sets share
    // small_morning.sql.
    TestDatabase db({fixture}, false, databaseCharSet);
    Connection connection;
    db.connect(connection);
    ChangeCheck check(connection);
    const QDate day(2026, 3, 2);
    QByteArray before;
    // fingerprint must not throw in any character set, and two calls with nothing changed in
    // between must agree.
    QVERIFY_THROWS_NO_EXCEPTION(before = check.fingerprint(day));
    QCOMPARE(check.fingerprint(day), before);
    // Changing one row's first name must change the fingerprint of that date.
    db.execute(QStringLiteral("update LISTE_TIRVO set PRE_PAS = 'Autre' where NUM_TIRVO = 1"));
    QVERIFY(check.fingerprint(day) != before);
}

void TestStore::statementTextsAreStoredExactly() {
    // No database is opened: the statement text and its parameter names are expected from Query
    // alone.
    Connection connection;
    const auto text = statements::waitingPatients();
    Query query(connection, text.lines, text.settings);
    // The text is kept byte for byte, with its CRLF line breaks, doubled blank and trailing blank
    // lines, and is not normalised.
    QCOMPARE(query.sql(),
             QStringLiteral("Select DISTINCT COD_RECH,NUM_PAS,NOM_PAS,PRE_PAS,COLOR_SEXE,VALIDE "
                            "From  LISTE_TIRVO\r\nwhere (DAT_VIS=:DAT_VIS) and ((VALIDE = "
                            "'')or(VALIDE is null))and (TYPE_PARA <>'')  \r\n\r\n\r\n\r\n"));
    QCOMPARE(query.params(), QStringList{QStringLiteral("DAT_VIS")});
    // This statement's settings keep char padding, unlike the default settings used in the char
    // test above.
    QCOMPARE(query.settings().trimFixedChar, false);
}

STATION_TEST_MAIN(TestStore)
#include "test_store.moc"
