// The terminal mode, run as a script runs it: the real program, with no
// display, its output and exit status read back.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>

namespace {

// Beside the program: Windows-1252 in line 3, UTF-8 in line 4, a mnemonic in line 2.
const QByteArray BESIDE_TEXTS = "Power low\r\nFan &stall\r\nSurchauff\xe9 \x80\nCapteur \xc3\xa9\n";
const QByteArray OTHER_TEXTS = "other one\nother two\n";

QString exactly(const QByteArray &text)
{
    return QRegularExpression::anchoredPattern(QRegularExpression::escape(QString::fromUtf8(text)));
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void runs_data();
    void runs();
    void jsonLinesReadBack();
    void findsTextsBesideItInAnyFolder();

private:
    struct Result {
        QByteArray out;
        QByteArray err;
        int status = -1;
    };
    Result run(const QStringList &arguments, const QByteArray &input = {});

    QTemporaryDir dir_;
    QString program_;
};

void TestCommandLine::initTestCase()
{
    QVERIFY(dir_.isValid());
    // A copy of the program, so that the texts beside it are the fixture's.
    program_ = dir_.filePath("qort5-decoder");
    QVERIFY(QFile::copy(QStringLiteral(QORT5_PROGRAM), program_));
    QFile beside(dir_.filePath("Qort5_Error.dat"));
    QVERIFY(beside.open(QIODevice::WriteOnly) && beside.write(BESIDE_TEXTS) == BESIDE_TEXTS.size());
    QFile other(dir_.filePath("other.dat"));
    QVERIFY(other.open(QIODevice::WriteOnly) && other.write(OTHER_TEXTS) == OTHER_TEXTS.size());
}

TestCommandLine::Result TestCommandLine::run(const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    // No display of any kind: a GUI object would abort the program.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir_.path());
    process.start(program_, arguments);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.readAllStandardOutput(), process.readAllStandardError(), process.exitCode()};
}

void TestCommandLine::runs_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("out"); // regular expressions over the whole output
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("status");

    const QByteArray code3 = "00000003\n0 0x00000001 Power low\n1 0x00000002 Fan stall\n";
    QTest::newRow("codes as arguments")
        << QStringList{"--decode", "3", "0", "  C"} << QByteArray()
        << exactly(code3
               + "00000000\nNo active errors\n0000000C\n"
                 "2 0x00000004 Surchauff\xc3\xa9 \xe2\x82\xac\n3 0x00000008 Capteur \xc3\xa9\n")
        << exactly("") << 0;
    QTest::newRow("bits without a text")
        << QStringList{"--decode", "80000010"} << QByteArray()
        << exactly("80000010\n4 0x00000010\n31 0x80000000\n") << exactly("") << 0;
    QTest::newRow("an invalid code among valid ones")
        << QStringList{"--decode", "3", "0000G000", "0"} << QByteArray()
        << exactly(code3 + "00000000\nNo active errors\n") << exactly("\"$0000G000\" is an invalid integer\n")
        << 1;
    QTest::newRow("standard input, mixed line ends, empty lines skipped")
        << QStringList{"--decode", "-"} << QByteArray("3\r\n\r\n0\rzz\n\n3")
        << exactly(code3 + "00000000\nNo active errors\n" + code3)
        << exactly("\"$zz\" is an invalid integer\n") << 1;
    QTest::newRow("arguments around standard input")
        << QStringList{"--decode", "0", "-", "0"} << QByteArray("3\n")
        << exactly("00000000\nNo active errors\n" + code3 + "00000000\nNo active errors\n") << exactly("")
        << 0;
    QTest::newRow("--texts") << QStringList{"--decode", "--texts", "other.dat", "3"} << QByteArray()
                             << exactly("00000003\n0 0x00000001 other one\n1 0x00000002 other two\n")
                             << exactly("") << 0;
    QTest::newRow("--texts with a missing file")
        << QStringList{"--texts", "missing.dat", "--decode", "3"} << QByteArray()
        << exactly("00000003\n0 0x00000001\n1 0x00000002\n")
        << exactly("Loading ErrorCodes from file \"missing.dat\" failed!\n"
                   "Unable to open file \"missing.dat\" [EFOpenError]\n")
        << 0;
    QTest::newRow("--version") << QStringList{"--version"} << QByteArray()
                               << exactly("qort5-decoder " QORT5_VERSION "\n") << exactly("") << 0;
    QTest::newRow("Qt's own options are no usage error")
        << QStringList{"-platform", "offscreen", "-style", "Fusion", "-reverse", "--version"} << QByteArray()
        << exactly("qort5-decoder " QORT5_VERSION "\n") << exactly("") << 0;
    QTest::newRow("--help")
        << QStringList{"--help"} << QByteArray()
        << "(?s)^Usage: qort5-decoder \\[options\\] \\[CODE\\.\\.\\.\\]\n.*--decode.*--json.*"
           "--texts <FILE>.*Examples:.*"
        << exactly("") << 0;
    QTest::newRow("unknown option") << QStringList{"--bogus"} << QByteArray() << exactly("")
                                    << "(?s)^qort5-decoder: Unknown option 'bogus'\\.\n\nUsage: .*" << 2;
    QTest::newRow("--decode without codes") << QStringList{"--decode"} << QByteArray() << exactly("")
                                            << "(?s)^qort5-decoder: --decode needs .*Usage: .*" << 2;
    QTest::newRow("codes without --decode") << QStringList{"12"} << QByteArray() << exactly("")
                                            << "(?s)^qort5-decoder: Codes are decoded only .*" << 2;
    QTest::newRow("--json without --decode") << QStringList{"--json"} << QByteArray() << exactly("")
                                             << "(?s)^qort5-decoder: --json works only .*" << 2;
}

void TestCommandLine::runs()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(int, status);

    const Result result = run(arguments, input);
    const auto matches = [](const QString &pattern, const QByteArray &text) {
        return QRegularExpression(pattern).match(QString::fromUtf8(text)).hasMatch();
    };
    QVERIFY2(matches(out, result.out), result.out.constData());
    QVERIFY2(matches(err, result.err), result.err.constData());
    QCOMPARE(result.status, status);
}

void TestCommandLine::jsonLinesReadBack()
{
    const Result result = run({"--decode", "--json", "-", "00000004"}, "0000G000\n\"\n3\n");
    QCOMPARE(result.status, 1);
    const QList<QByteArray> lines = result.out.split('\n');
    QCOMPARE(lines.size(), 5); // four objects and the final line end
    QCOMPARE(lines.last(), QByteArray());
    QList<QJsonObject> objects;
    for (const QByteArray &line : lines.first(4)) {
        QJsonParseError error{};
        objects << QJsonDocument::fromJson(line, &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, line.constData());
    }
    QCOMPARE(
        objects[0], (QJsonObject{{"input", "0000G000"}, {"error", "\"$0000G000\" is an invalid integer"}}));
    QCOMPARE(objects[1], (QJsonObject{{"input", "\""}, {"error", "\"$\"\" is an invalid integer"}}));
    QCOMPARE(objects[2]["code"], QJsonValue("00000003"));
    QCOMPARE(objects[2]["active"].toArray().at(1).toObject(),
        (QJsonObject{{"bit", 1}, {"mask", "0x00000002"}, {"text", "Fan stall"}}));
    QCOMPARE(objects[3]["active"].toArray().at(0).toObject()["text"],
        QJsonValue(QStringLiteral("Surchauff\u00e9 \u20ac")));
}

void TestCommandLine::findsTextsBesideItInAnyFolder()
{
    // A folder name in Latin-1, as old archives and USB sticks bring: no
    // QString can name it, so it is made and entered as bytes.
    const std::filesystem::path folder = QFile::encodeName(dir_.path()).toStdString() + "/caf\xe9";
    std::filesystem::create_directory(folder);
    // QTemporaryDir could not name it to remove it either.
    const auto removeFolder = qScopeGuard([&folder] { std::filesystem::remove_all(folder); });
    std::filesystem::copy_file(QFile::encodeName(program_).toStdString(), folder / "qort5-decoder",
        std::filesystem::copy_options::overwrite_existing);
    std::ofstream(folder / "Qort5_Error.dat", std::ios::binary) << "Beside me\n";

    QProcess process;
    process.start(QStringLiteral("/bin/sh"),
        {"-c", "cd \"$1\"/caf?/ && ./qort5-decoder --decode 1", "sh", dir_.path()});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.readAllStandardError(), QByteArray());
    QCOMPARE(process.readAllStandardOutput(), QByteArray("00000001\n0 0x00000001 Beside me\n"));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
