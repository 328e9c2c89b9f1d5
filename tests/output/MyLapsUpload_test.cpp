// The results upload: the form encoding, the document built from race result files written by
// the real writer, and the three posts against a fake service over real HTTPS on loopback
// (Python's http.server in ssl, with a certificate made for the test).
#include "output/MyLapsForm.h"
#include "output/MyLapsUpload.h"

#include "kit/tvCheckBox.h"
#include "kit/tvEdit.h"
#include "kit/tvListBox.h"
#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "meeting/MeetingResultsServices.h"
#include "model/CredentialStore.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/MeetingStateTest.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "platform/TransferBound.h"
#include "progression/RaceResultFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace {

// ---- The form encoding ----

TEST(MyLapsUrlEncode, KeepsUnreservedAndEncodesTheRest)
{
    struct TCase {
        QString Text;
        bool Plus;
        QString Expected;
    };
    // Plus affects only the space: "+" when true, "%20" when false. Characters up to U+00FF are
    // expected as one byte, so U+00E9 gives %E9, while those above go out as their UTF-8 bytes, so
    // U+20AC gives %E2%82%AC. The tilde is encoded too, although many URL encoders leave it alone.
    const std::vector<TCase> Cases = {
        {QStringLiteral("AZaz"), false, QStringLiteral("AZaz")},
        {QStringLiteral("0123456789"), false, QStringLiteral("0123456789")},
        {QStringLiteral("-._"), false, QStringLiteral("-._")},
        {QStringLiteral("a b"), true, QStringLiteral("a+b")},
        {QStringLiteral("a b"), false, QStringLiteral("a%20b")},
        {QStringLiteral("&"), false, QStringLiteral("%26")},
        {QStringLiteral("Club & Co"), false, QStringLiteral("Club%20%26%20Co")},
        {QStringLiteral("+=/~"), false, QStringLiteral("%2B%3D%2F%7E")},
        {QString(QChar(0x00E9)), false, QStringLiteral("%E9")},
        {QString(QChar(0x00FF)), true, QStringLiteral("%FF")},
        {QString(QChar(0x20AC)), false, QStringLiteral("%E2%82%AC")},
        {QString::fromUtf8("\xF0\x9F\x8F\x81"), false, QStringLiteral("%F0%9F%8F%81")},  // beyond 16 bits: one character
        {QString(), false, QString()},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(MyLapsUrlEncode(Case.Text, Case.Plus), Case.Expected) << Case.Text.toStdString();
}

TEST(MyLapsDocumentParts, RunNamesAndBestTimesWhateverTheLocale)
{
    // A default-constructed QLocale is a copy of the current default, kept here for restoring.
    // German writes a decimal comma, so a time formatted through the default locale would come out
    // as "12,345" and fail.
    const QLocale OldLocale;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(MyLapsRunName(1), QStringLiteral("Heat1"));
    // The last heat round and the one after it are the edge: finals count from 1 again, so round
    // NumberOfHeatRounds + 1 is Final1.
    EXPECT_EQ(MyLapsRunName(NumberOfHeatRounds), QStringLiteral("Heat") + QString::number(NumberOfHeatRounds));
    EXPECT_EQ(MyLapsRunName(NumberOfHeatRounds + 1), QStringLiteral("Final1"));
    EXPECT_EQ(MyLapsRunName(NumberOfHeatRounds + 2), QStringLiteral("Final2"));
    // Milliseconds become seconds without trailing zeros: 1000 gives "1" and 50 gives "0.05". From
    // 999999 upwards, and at 0, the text is empty.
    const std::vector<std::pair<int32_t, QString>> Times = {
        {12345, QStringLiteral("12.345")},   {1000, QStringLiteral("1")},        {9876, QStringLiteral("9.876")},
        {987654, QStringLiteral("987.654")}, {50, QStringLiteral("0.05")},
        // No best lap ("none yet", or anything from it on) is sent as no time at all.
        {999999, QString()}, {1234567, QString()}, {0, QString()},
    };
    for (const auto& [Milliseconds, Text] : Times)
        EXPECT_EQ(MyLapsBestTime(Milliseconds), Text) << Milliseconds;
    QLocale::setDefault(OldLocale);
}

// ---- The fake service ----

// Arguments: certificate, key, record file, reply script. Each request is recorded as one JSON
// line (path, headers in lower case, body); an upload's body is also parsed as XML. Replies are
// taken from the script in order.
const char* const ServiceScript = R"PY(
import json, ssl, sys
import xml.etree.ElementTree as ET
from http.server import HTTPServer, BaseHTTPRequestHandler
cert, key, record, script = sys.argv[1:5]
replies = json.load(open(script))
class Handler(BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    def log_message(self, *args):
        pass
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', 0)))
        entry = {'path': self.path, 'headers': {k.lower(): v for k, v in self.headers.items()},
                 'body': body.decode('utf-8', 'replace')}
        if self.path.startswith('/upload/thirdparty/upload.jsp'):
            try:
                root = ET.fromstring(body.decode('utf-8'))
                event = root.find('EVENT')
                entry['xml'] = {'root': root.tag, 'event': dict(event.attrib),
                                'group': event.find('GROUP').get('NAME'),
                                'runs': [{'attrs': dict(run.attrib),
                                          'results': [dict(r.attrib) for r in run.findall('RESULT')]}
                                         for run in event.find('GROUP').findall('RUN')]}
            except Exception as e:
                entry['xml_error'] = str(e)
        with open(record, 'a') as f:
            f.write(json.dumps(entry) + '\n')
        reply = replies.pop(0) if replies else {'status': 500, 'body': ''}
        if reply.get('endless'):
            # A reply whose header lines or body never end, until the client goes; the bytes
            # sent are noted in the record file's ".sent" beside it.
            self.close_connection = True
            sent = 0
            try:
                self.wfile.write(b'HTTP/1.1 200 OK\r\nConnection: close\r\n')
                if reply['endless'] == 'body':
                    self.wfile.write(b'Set-Cookie: SID=endless; Path=/\r\n\r\n')
                line = b'X-More: ' + b'y' * 1000 + b'\r\n' if reply['endless'] == 'headers' else b'AuthOk=1 DataOk=1 ' * 4096
                while True:
                    self.wfile.write(line)
                    sent += len(line)
            except Exception:
                pass
            with open(record + '.sent', 'a') as f:
                f.write('%d\n' % sent)
            return
        data = reply.get('body', '').encode('utf-8')
        self.send_response(reply.get('status', 200))
        for name, value in reply.get('headers', []):
            self.send_header(name, value)
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)
server = HTTPServer(('127.0.0.1', 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

// One scripted answer of the fake service. The tests fill it by position, as in {500, {}, Body},
// so the order of the fields matters. With Endless set, the script ignores Status, Headers and
// Body and sends its own 200 reply.
struct TReply {
    int Status = 200;
    QList<QPair<QString, QString>> Headers;
    QString Body;
    QString Endless = QString();  // "headers" or "body": that part of the reply never ends
};

// The name and value alone, without the attributes that SessionReply adds after the semicolon. The
// later posts are expected to carry exactly this text, both in the path and in the Cookie header.
const QString Cookie = QStringLiteral("JSESSIONID=a1b2c3d4e5");
TReply SessionReply() { return {200, {{QStringLiteral("Set-Cookie"), Cookie + QStringLiteral("; Path=/; Secure")}}, QString()}; }
TReply Text(const QString& Body) { return {200, {}, Body}; }

// Runs ServiceScript as a child process and exchanges data with it through files in one folder:
// certificate, key and reply script go in, recorded requests come out. The script appends to its
// record file, so each service needs a folder of its own or it would show the requests of an
// earlier one.
class TFakeService {
public:
    explicit TFakeService(const QString& Folder) : FFolder(Folder) { QDir().mkpath(Folder); }
    ~TFakeService()
    {
        // The script serves forever and never ends by itself, so it has to be killed. The wait
        // lets the process finish before the QProcess member is destroyed.
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }

    // The port, 0 when the service did not start.
    int Start(const std::vector<TReply>& Replies)
    {
        // The certificate must exist before the script starts, since the script loads it before it
        // opens its port to clients.
        if (!MakeLoopbackCertificate(CertFile(), File(QStringLiteral("key.pem"))))
            return 0;
        // The replies are handed over as a JSON array that the script consumes from the front, one
        // per request. Once it is used up, each further request is answered with status 500, so an
        // unexpected extra post does not look like a success.
        QJsonArray Script;
        for (const TReply& Reply : Replies) {
            // Headers travel as name and value pairs in a list, which keeps their order and would
            // allow the same name twice.
            QJsonArray Headers;
            for (const auto& [Name, Value] : Reply.Headers)
                Headers.append(QJsonArray{Name, Value});
            Script.append(QJsonObject{{"status", Reply.Status}, {"headers", Headers}, {"body", Reply.Body}, {"endless", Reply.Endless}});
        }
        WriteFileBytes(File(QStringLiteral("script.json")), QJsonDocument(Script).toJson());
        // The script binds port 0, lets the system pick a free port and prints that number, so
        // tests need no fixed port and do not collide with each other.
        return StartPythonServer(FProcess, File(QStringLiteral("service.py")), ServiceScript,
                                 {CertFile(), File(QStringLiteral("key.pem")), File(QStringLiteral("record.jsonl")),
                                  File(QStringLiteral("script.json"))});
    }
    QString CertFile() const { return File(QStringLiteral("cert.pem")); }
    // Every request received, in order.
    std::vector<QJsonObject> Requests() const
    {
        // The script writes and closes a request's record before it answers. Once the client has
        // its reply, the entry is therefore complete and can be read without waiting. The record
        // ends in a line break, so splitting leaves an empty last piece, which is skipped.
        std::vector<QJsonObject> List;
        for (const QByteArray& Line : ReadFileBytes(File(QStringLiteral("record.jsonl"))).split('\n'))
            if (!Line.trimmed().isEmpty())
                List.push_back(QJsonDocument::fromJson(Line).object());
        return List;
    }

    // The bytes of each endless reply sent before the client went, once Replies of them have
    // ended (or after 20 s, when fewer did).
    QList<qint64> Sent(int Replies) const
    {
        // The script notes the count only after its write fails because the client has gone, which
        // may be later than the end of the upload. Hence the polling. With Replies at 0 the first
        // pass returns at once.
        QElapsedTimer Clock;
        Clock.start();
        for (;;) {
            QList<qint64> Counts;
            for (const QByteArray& Line : ReadFileBytes(File(QStringLiteral("record.jsonl.sent"))).split('\n'))
                if (!Line.trimmed().isEmpty())
                    Counts.append(Line.trimmed().toLongLong());
            // On the timeout the shorter list is returned instead of an error, so callers must
            // check its size before using the counts.
            if (Counts.size() >= Replies || Clock.elapsed() > 20000)
                return Counts;
            QThread::msleep(5);
        }
    }

private:
    QString File(const QString& Name) const { return QDir(FFolder).filePath(Name); }
    QString FFolder;
    QProcess FProcess;
};

// ---- The meeting and its stored races ----

struct TCar {
    // One car of a stored race: each of its Laps takes LapMs milliseconds. With 0 laps the car has
    // a name but no times.
    QString Name;
    int Laps = 0;
    int LapMs = 0;
};

// Gives each test a meeting directory of its own, the meeting layer's services and a cleared
// service address. A test then stores races with Store or StoreMeeting, starts a TFakeService,
// points the settings at it with UseService and runs Upload or the window. The order matters,
// because the port is known only after the service has started.
class MyLapsUploadTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        SaveDirectory = Path(QStringLiteral("meeting"));
        QDir().mkpath(SaveDirectory);
        // The seam is held in an optional because it has to start here, after the base SetUp, and
        // end in TearDown before the base cleans up, not with the fixture's own lifetime.
        FServices.emplace(OutputServices, MeetingLayerOutputServices());
        LivePreferences->MaximumCarsInRace = 10;
        // Both names hold characters that are special in XML or in a form body, so a missing
        // escape shows up in the document and in the posts.
        OwnerName = QStringLiteral("Club & Co");
        MeetingDescription = QStringLiteral("Summer \"Cup\" <1>");
        // The service settings are globals that outlive the test, so their values are kept here
        // and put back by index in TearDown: address, CA file, user code.
        FOldSettings = {ResultsServiceAddress, ResultsServiceCAFile, ResultsServiceUsercode};
        ResultsServiceAddress.clear();
        ResultsServiceCAFile.clear();
    }
    void TearDown() override
    {
        ResultsServiceAddress = FOldSettings[0];
        ResultsServiceCAFile = FOldSettings[1];
        ResultsServiceUsercode = FOldSettings[2];
        OwnerName.clear();
        MeetingDescription.clear();
        FServices.reset();
        TMeetingStateTest::TearDown();
    }

    // A race of Round written by the result file writer under Name; every lap of a car takes
    // its LapMs.
    static void Store(const QString& Name, int Round, const QString& Time, const std::vector<TCar>& Stored)
    {
        // Builds the race in memory and sends it through the real writer, so the upload reads
        // files in the true format instead of an imitation of it.
        TResizeRunRace Race;
        Race.Name = QStringLiteral("Buggy");
        Race.Group = QLatin1Char('A');
        Race.RndNo = uint8_t(Round);
        // Heats have leg 0 and finals count from 1: round NumberOfHeatRounds + 1 becomes leg 1.
        Race.LegNo = uint16_t(Round > NumberOfHeatRounds ? Round - NumberOfHeatRounds : 0);
        Race.TotRnds = 3;
        Race.Rtime = 5;
        Race.Time = Time;
        Race.FinalsStart = 1;
        Race.StMth = QChar(START_HEADS_UP);
        TResizeRunRaceDriver& Cars = *Race.Drivers[0];
        for (int Car = 1; Car <= int(Stored.size()); ++Car) {
            // Cars and laps count from 1 in the race tables, while the vector counts from 0.
            const TCar& C = Stored[size_t(Car - 1)];
            Cars.Name.SetValue(Car, C.Name);
            // The table holds the time since the start, not single lap times. With LapMs 12345 the
            // entries are 12345, 24690, 37035 and so on, and the difference between neighbours,
            // the best lap, is always 12345.
            for (int Lap = 1; Lap <= C.Laps; ++Lap)
                Cars.RaceTimes.SetValue(Car, Lap, C.LapMs * Lap);
            // The end mark goes straight after the last lap. A car with 0 laps gets it at lap 1,
            // which makes its list of times empty.
            Cars.RaceTimes.SetValue(Car, C.Laps + 1, TIMES_END_MARK);
        }
        // Has to be set before the save, because the resave writes to the file named here; this is
        // how each race gets the name the test asks for.
        AdjustResultFile = QDir(SaveDirectory).filePath(Name);
        QString FileName;
        ASSERT_TRUE(SaveRaceResults(&Race, QChar(SAVE_RESAVE_ADJUST), FileName));
    }

    // A heat of three cars in file 01 and the first final of eight cars, one without a lap, in
    // file 02.
    static void StoreMeeting()
    {
        // File 02 is written before file 01, so a document that starts with the heat must have
        // ordered the files by name and not by time of writing. The cars are not in finishing
        // order either, so the ranking has to come from laps and times.
        Store(QStringLiteral("Race Result02.dat"), NumberOfHeatRounds + 1, QStringLiteral("15:40 03/06/2018"),
              {{QStringLiteral("Hal"), 9, 21000},
               {QStringLiteral("Ann & \"Speedy\" Lee"), 12, 12345},
               {QStringLiteral("Bob <B>"), 11, 13000},
               {QStringLiteral("Cy"), 0, 0},
               {QStringLiteral("Dee"), 10, 14000},
               {QStringLiteral("Eve"), 12, 12500},
               {QStringLiteral("Fay"), 8, 22000},
               {QStringLiteral("Gus"), 11, 13500}});
        Store(QStringLiteral("Race Result01.dat"), 1, QStringLiteral("14:05 03/06/2018"),
              {{QStringLiteral("Ann & \"Speedy\" Lee"), 10, 15000}, {QStringLiteral("Bob <B>"), 11, 13000},
               {QStringLiteral("Cy"), 9, 16000}});
    }

    // A port on which nothing listens.
    static int ClosedPort()
    {
        QTcpServer Probe;
        Probe.listen(QHostAddress::LocalHost);
        return Probe.serverPort();  // closed again when Probe goes
    }

    // Sets the two globals from which the upload takes its target. Without TrustIt the CA file
    // stays empty and the certificate is checked against the system's store.
    void UseService(int Port, bool TrustIt, const TFakeService& Service)
    {
        ResultsServiceAddress = QStringLiteral("127.0.0.1:%1").arg(Port);
        ResultsServiceCAFile = TrustIt ? Service.CertFile() : QString();
    }

    // The whole of one "Start Upload" without the window; the progress texts it gave.
    QStringList Upload(const QString& Usercode = QStringLiteral("racer"), const QString& Password = QStringLiteral("pw&1"))
    {
        // The upload runs to its end before it returns, so the callback may hold a reference to
        // the local list and the list is complete afterwards.
        QStringList Lines;
        UploadMeetingToMyLaps(MyLapsAccountFromSettings(Usercode, Password), [&Lines](const QString& Text) { Lines << Text; });
        return Lines;
    }

    // The stored meeting uploaded through the window, shown, with a typed account; Prepare runs
    // before the click. Null when the service did not start. The service accepts the upload
    // unless its replies are given.
    TMyLapsForm* UploadThroughTheWindow(TFakeService& Service, const std::function<void(TMyLapsForm*)>& Prepare,
                                        std::vector<TReply> Replies = {})
    {
        StoreMeeting();
        // The default replies separate their fields with "&", while another test uses line breaks,
        // so both forms have to be understood.
        if (Replies.empty())
            Replies = {SessionReply(), Text(QStringLiteral("AuthOk=1")), Text(QStringLiteral("DataOk=1&ResultURL=https://results.example/42"))};
        const int Port = Service.Start(Replies);
        if (Port == 0)
            return nullptr;
        UseService(Port, true, Service);
        TMyLapsForm* Form = CreateForm(MyLapsForm, false, false, false);
        Form->ShowForm(false, false);
        // Typed after the form is created, replacing what it filled in from the settings; the
        // posted account must be this one.
        Form->UsercodeEdit->setText(QStringLiteral("typed user"));
        Form->PasswordEdit->setText(QStringLiteral("typed pass"));
        // Prepare has to come before the click, because click() returns only when the upload is
        // over and a connection made later would miss all its texts.
        Prepare(Form);
        Form->UploadButton->click();
        // The form belongs to the caller, who deletes it.
        return Form;
    }

    std::optional<TScopedSeam<TOutputServices>> FServices;
    std::array<QString, 3> FOldSettings;
};

// The body of the first post and the start of the second. PackageUID is the owner's name "Club &
// Co" with its ampersand encoded as %26; left bare it would end the field after "Club ".
const QString SignInBody = QStringLiteral("VendorID=QWENTRZBKMLF&PackageID=KPRHDWQMZNVBXE&PackageUID=Club%20%26%20Co");

TEST_F(MyLapsUploadTest, DocumentHeadRunsAndResultsAsTheServiceReadsThem)
{
    StoreMeeting();
    QStringList Lines;
    const QByteArray Document = BuildMyLapsDocument(SaveDirectory, [&Lines](const QString& Text) { Lines << Text; });
    // Seven texts in all: creating, then reading and writing for each of the two files, then
    // completing and created. Another test skips exactly these seven by number, so a change here
    // affects it too.
    EXPECT_EQ(Lines, QStringList({MyLapsCreatingText, QStringLiteral("Reading Race Result01.dat..."), MyLapsWritingText,
                                  QStringLiteral("Reading Race Result02.dat..."), MyLapsWritingText, MyLapsCompletingText,
                                  MyLapsCreatedText}));
    const QString Text = QString::fromUtf8(Document);
    // In attribute values "&", the double quote and "<" are escaped, while ">" stays as it is.
    // Only this head has line breaks, as CR LF; everything behind it is a single line with the
    // indenting spaces kept.
    const QString Head = QStringLiteral("<UPLOAD>\r\n  <EVENT \r\n    TrackName=\"Club &amp; Co\"\r\n"
                                        "    EventName=\"Summer &quot;Cup&quot; &lt;1>\" EventData=\"\" EventSport=\"5\">\r\n"
                                        "    <GROUP NAME=\"Test\">");
    EXPECT_TRUE(Text.startsWith(Head)) << Text.left(300).toStdString();
    // No line break after the head; the files in name order; the heat's three results.
    EXPECT_FALSE(Text.mid(Head.size()).contains(QLatin1Char('\n')));
    // Bob leads the heat with 11 laps against 10 and 9, although he was stored second. His laps of
    // 13000 ms give a best time of "13".
    EXPECT_TRUE(Text.mid(Head.size())
                    .startsWith(QStringLiteral("      <RUN Name=\"Heat1\" RunDateTime=\"14:05 03/06/2018\">"
                                               "        <RESULT DisplayName=\"Bob &lt;B>\" Laps=\"11\" BestTm=\"13\" "
                                               "Transponder1=\"0\" />")))
        << Text.mid(Head.size(), 300).toStdString();
    EXPECT_TRUE(Text.endsWith(QStringLiteral("      </RUN>    </GROUP>  </EVENT></UPLOAD>")));
    // The final has eight cars, but the one without a lap gets no RESULT, which leaves seven
    // besides the heat's three.
    EXPECT_EQ(Text.count(QStringLiteral("<RESULT ")), 3 + 7);
    EXPECT_TRUE(Text.contains(QStringLiteral("<RUN Name=\"Final1\" RunDateTime=\"15:40 03/06/2018\">")));
    EXPECT_TRUE(Text.contains(QStringLiteral("DisplayName=\"Ann &amp; &quot;Speedy&quot; Lee\" Laps=\"12\" BestTm=\"12.345\"")));
}

TEST_F(MyLapsUploadTest, TransponderIsTheNumberTheReadRaceHolds)
{
    Store(QStringLiteral("Race Result01.dat"), 2, QStringLiteral("14:05 03/06/2018"),
          {{QStringLiteral("Ann"), 10, 15000}, {QStringLiteral("Bob"), 11, 13000}});
    TOutputServices Services = MeetingLayerOutputServices();
    // Copied out before the member is replaced, so that the new function calls the original reader
    // and not itself.
    const auto Load = Services.LoadRaceResult;
    // Store writes no transponder numbers, so they are put into the race just after it has been
    // read. What the document shows must then come from the race in memory.
    Services.LoadRaceResult = [Load](std::unique_ptr<TResizeRunRace>& Race, const QString& FileName) {
        const bool Read = Load(Race, FileName);
        Race->Drivers[0]->AMBrc.SetValue(1, 1234567);
        Race->Drivers[0]->AMBrc.SetValue(2, 7654321);
        return Read;
    };
    // A second replacement on top of the fixture's. It ends with the test body, before TearDown
    // removes the first, so the two are undone in reverse order.
    const TScopedSeam Reader(OutputServices, Services);
    const QString Text = QString::fromUtf8(BuildMyLapsDocument(SaveDirectory, [](const QString&) {}));
    // Bob is car 2 but comes first with 11 laps, and 7654321 stands beside him: the number follows
    // the car, not the row in the result.
    EXPECT_TRUE(Text.contains(QStringLiteral(
        "<RUN Name=\"Heat2\" RunDateTime=\"14:05 03/06/2018\">"
        "        <RESULT DisplayName=\"Bob\" Laps=\"11\" BestTm=\"13\" Transponder1=\"7654321\" />"
        "        <RESULT DisplayName=\"Ann\" Laps=\"10\" BestTm=\"15\" Transponder1=\"1234567\" />      </RUN>")))
        << Text.toStdString();
}

TEST_F(MyLapsUploadTest, ADamagedRaceFileIsLeftOutAndNamed)
{
    Store(QStringLiteral("Race Result01.dat"), 1, QStringLiteral("14:05 03/06/2018"), {{QStringLiteral("Ann"), 10, 15000}});
    // Carries a proper race file name, so it is picked up for reading, but its two lines are no
    // race. The document must still be completed with the one good run.
    WriteCrLfLines(QDir(SaveDirectory).filePath(QStringLiteral("Race Result02.dat")), {QStringLiteral("9.0.0.0"), QStringLiteral("x")});
    QStringList Lines;
    const QString Text = QString::fromUtf8(BuildMyLapsDocument(SaveDirectory, [&Lines](const QString& Text) { Lines << Text; }));
    EXPECT_TRUE(Lines.contains(QStringLiteral("Could not read Race Result02.dat - left out")));
    EXPECT_EQ(Text.count(QStringLiteral("<RUN ")), 1);
    EXPECT_EQ(Lines.last(), MyLapsCreatedText);
}

TEST_F(MyLapsUploadTest, NoRaceFilesGivesOnlyTheFirstTextAndNoConnection)
{
    // A working, trusted service is offered, so an empty request list means that the upload chose
    // not to post, not that it could not.
    TFakeService Service(Path(QStringLiteral("service")));
    const int Port = Service.Start({SessionReply()});
    ASSERT_GT(Port, 0);
    UseService(Port, true, Service);
    EXPECT_EQ(Upload(), QStringList({MyLapsCreatingText}));
    EXPECT_TRUE(Service.Requests().empty());
}

TEST_F(MyLapsUploadTest, NoServiceAddressSendsNothing)
{
    StoreMeeting();
    // SetUp has cleared the address. The document is still built first, and the exchange stops
    // before the contacting text.
    const QStringList Lines = Upload();
    EXPECT_EQ(Lines.last(), MyLapsNoAddressText);
    EXPECT_FALSE(Lines.contains(MyLapsContactingText));
}

TEST_F(MyLapsUploadTest, TheThreePostsInOrderAsTheServiceRecordsThem)
{
    StoreMeeting();
    TFakeService Service(Path(QStringLiteral("service")));
    const int Port = Service.Start({SessionReply(), Text(QStringLiteral("AuthOk=1\n")),
                                    Text(QStringLiteral("DataOk=1\nResultURL=https://results.example/meeting/42\n"))});
    ASSERT_GT(Port, 0);
    UseService(Port, true, Service);
    const QString LogFile = Path(QStringLiteral("trace.log"));
    // The log has to be open for the whole upload and closed before it is read below, so that
    // everything written has reached the file.
    LoggingInitialise(LogFile);
    const QStringList Lines = Upload(QStringLiteral("my user"), QStringLiteral("p\u00e4ss&word"));
    LoggingClose(QStringLiteral("test over"));

    // Only the texts after the document was created belong to the exchange; those before it depend
    // on the stored races.
    EXPECT_EQ(Lines.mid(Lines.indexOf(MyLapsCreatedText) + 1),
              QStringList({MyLapsContactingText, MyLapsConnectedText, MyLapsLoggingInText, MyLapsAuthReceivedText,
                           MyLapsLoggedInText, MyLapsDataOkText, MyLapsDataSentText,
                           QStringLiteral("Your URL is https://results.example/meeting/42"), MyLapsCompletedText}));
    // The session cookie's value counts as a secret and must not show up in any text given to the
    // user.
    for (const QString& Line : Lines)
        EXPECT_FALSE(Line.contains(QStringLiteral("a1b2c3d4e5"))) << Line.toStdString();

    const std::vector<QJsonObject> Requests = Service.Requests();
    ASSERT_EQ(Requests.size(), 3u);
    // The script stores header names in lower case, so they have to be asked for in lower case
    // here.
    const auto Header = [](const QJsonObject& Request, const char* Name) {
        return Request["headers"].toObject()[QLatin1String(Name)].toString();
    };
    for (const QJsonObject& Request : Requests)
        EXPECT_EQ(Header(Request, "content-type"), QStringLiteral("application/x-www-form-urlencoded"));
    EXPECT_EQ(Requests[0]["path"].toString(), QStringLiteral("/upload/thirdparty/signin.jsp"));
    EXPECT_EQ(Requests[0]["body"].toString(), SignInBody);
    // The session is carried twice: behind a semicolon in the path and in the Cookie header. The
    // first post has neither, since the cookie comes with its reply.
    EXPECT_EQ(Requests[1]["path"].toString(), QStringLiteral("/upload/thirdparty/signin.jsp;") + Cookie);
    EXPECT_EQ(Header(Requests[1], "cookie"), Cookie);
    // The log-in goes to the same page and repeats the sign-in fields before the account. The "&"
    // in the password must become %26, and the umlaut is the single byte %E4.
    EXPECT_EQ(Requests[1]["body"].toString(), SignInBody + QStringLiteral("&loginName=my%20user&loginPass=p%E4ss%26word"));
    EXPECT_EQ(Requests[2]["path"].toString(), QStringLiteral("/upload/thirdparty/upload.jsp;") + Cookie);
    EXPECT_EQ(Header(Requests[2], "cookie"), Cookie);

    // The script has parsed the uploaded body as XML, so the values here are already unescaped and
    // must equal the original names. If the parse fails, xml is absent and the reason stands in
    // xml_error, which the ASSERT prints.
    const QJsonObject Xml = Requests[2]["xml"].toObject();
    ASSERT_FALSE(Xml.isEmpty()) << Requests[2]["xml_error"].toString().toStdString();
    EXPECT_EQ(Xml["root"].toString(), QStringLiteral("UPLOAD"));
    EXPECT_EQ(Xml["event"].toObject()["TrackName"].toString(), QStringLiteral("Club & Co"));
    EXPECT_EQ(Xml["event"].toObject()["EventName"].toString(), QStringLiteral("Summer \"Cup\" <1>"));
    EXPECT_EQ(Xml["group"].toString(), QStringLiteral("Test"));
    const QJsonArray Runs = Xml["runs"].toArray();
    ASSERT_EQ(Runs.size(), 2);
    EXPECT_EQ(Runs[0].toObject()["attrs"].toObject()["Name"].toString(), QStringLiteral("Heat1"));
    const QJsonObject Final = Runs[1].toObject();
    EXPECT_EQ(Final["attrs"].toObject()["Name"].toString(), QStringLiteral("Final1"));
    EXPECT_EQ(Final["attrs"].toObject()["RunDateTime"].toString(), QStringLiteral("15:40 03/06/2018"));
    QStringList Order, Best;
    for (const QJsonValue& Result : Final["results"].toArray()) {
        Order << Result.toObject()["DisplayName"].toString();
        Best << Result.toObject()["BestTm"].toString();
    }
    // More laps come first, and on equal laps the shorter total time. Ann and Eve both have 12
    // laps, at 12 x 12345 = 148140 ms and 12 x 12500 = 150000 ms. Bob follows with 11 although his
    // total of 143000 ms is lower. Cy, without a lap, is missing.
    EXPECT_EQ(Order, QStringList({QStringLiteral("Ann & \"Speedy\" Lee"), QStringLiteral("Eve"), QStringLiteral("Bob <B>"),
                                  QStringLiteral("Gus"), QStringLiteral("Dee"), QStringLiteral("Hal"), QStringLiteral("Fay")}));
    EXPECT_EQ(Best, QStringList({"12.345", "12.5", "13", "13.5", "14", "21", "22"}));

    const QString Log = QString::fromUtf8(ReadFileBytes(GetLogFileName()));
    // Shows that the session did write to this log; without it, the search for secrets below would
    // also pass on an empty file.
    EXPECT_TRUE(Log.contains(QStringLiteral("session opened")));
    // The password is looked for both as typed and as encoded in the form body, since logging a
    // request body would reveal the second form.
    for (const QString& Secret : {QStringLiteral("a1b2c3d4e5"), QStringLiteral("p\u00e4ss&word"), QStringLiteral("p%E4ss%26word")})
        EXPECT_FALSE(Log.contains(Secret)) << Secret.toStdString();
}

TEST_F(MyLapsUploadTest, EachRefusalEndsTheExchangeWithItsText)
{
    struct TCase {
        const char* Name;
        std::vector<TReply> Replies;
        QString Last;
        size_t Requests;
    };
    // The status is treated differently by step. A sign-in answered with 500 still goes on when it
    // brings a cookie, while a 500 on the log-in ends the exchange even though its body says
    // AuthOk=1. The request count shows at which post each case stopped.
    const std::vector<TCase> Cases = {
        {"no ResultURL", {SessionReply(), Text(QStringLiteral("AuthOk=1")), Text(QStringLiteral("DataOk=1"))}, MyLapsCompletedText, 3},
        {"no cookie", {Text(QStringLiteral("welcome"))}, MyLapsConnectFailedText, 1},
        {"sign-in error with a cookie", {{500, SessionReply().Headers, QString()}, Text(QStringLiteral("AuthOk=1")),
                                         Text(QStringLiteral("DataOk=1"))}, MyLapsCompletedText, 3},
        {"AuthOk=0", {SessionReply(), Text(QStringLiteral("AuthOk=0"))}, MyLapsLoginFailedText, 2},
        {"log-in post refused", {SessionReply(), {500, {}, QStringLiteral("AuthOk=1")}}, MyLapsPostFailedText, 2},
        {"no DataOk", {SessionReply(), Text(QStringLiteral("AuthOk=1")), Text(QStringLiteral("DataOk=0"))}, MyLapsUploadFailedText, 3},
        {"upload post refused", {SessionReply(), Text(QStringLiteral("AuthOk=1")), {503, {}, QString()}}, MyLapsPostFailedText, 3},
    };
    StoreMeeting();
    int n = 0;
    for (const TCase& Case : Cases) {
        // A fresh folder for each case, because the request count would otherwise include the
        // posts of the case before.
        TFakeService Service(Path(QStringLiteral("service%1").arg(++n)));
        const int Port = Service.Start(Case.Replies);
        ASSERT_GT(Port, 0) << Case.Name;
        UseService(Port, true, Service);
        const QStringList Lines = Upload();
        EXPECT_EQ(Lines.last(), Case.Last) << Case.Name;
        // No case here sends a ResultURL, so the line with the address must be absent, even in the
        // cases that complete.
        for (const QString& Line : Lines)
            EXPECT_FALSE(Line.startsWith(MyLapsYourUrlText)) << Case.Name;
        EXPECT_EQ(Service.Requests().size(), Case.Requests) << Case.Name;
    }
}

// A reply that never ends stops its post at the replies' bound: the reason is told before the
// failure's line and nothing more is posted (after a sign-in so stopped, not the account). A long
// reply within the bound is read as far as it counts.
TEST_F(MyLapsUploadTest, AReplyWithoutEndStopsTheExchangeAtItsBound)
{
    const QString Stopped = TransferBoundText(MyLapsReplyBound);
    const TReply Endless{200, {}, QString(), QStringLiteral("body")};
    const TReply EndlessHeaders{200, {}, QString(), QStringLiteral("headers")};
    struct TCase {
        const char* Name;
        std::vector<TReply> Replies;
        // The last two progress texts. For a stopped reply these are the reason and then the
        // failure; the sign-in fails as a connection, the later two steps as a post.
        QStringList End;
        size_t Requests;
        int EndlessReplies;
    };
    // Headers and body are tried separately, since a bound that counted only body bytes would
    // never stop endless header lines. The last case is a normal reply of 8009 characters whose
    // DataOk=1 stands at the front; it must complete, and it leaves no count of sent bytes.
    const std::vector<TCase> Cases = {
        {"sign-in body", {Endless}, {Stopped, MyLapsConnectFailedText}, 1, 1},
        {"sign-in headers", {EndlessHeaders}, {Stopped, MyLapsConnectFailedText}, 1, 1},
        {"log-in body", {SessionReply(), Endless}, {Stopped, MyLapsPostFailedText}, 2, 1},
        {"upload body", {SessionReply(), Text(QStringLiteral("AuthOk=1")), Endless}, {Stopped, MyLapsPostFailedText}, 3, 1},
        {"long upload reply within the bound",
         {SessionReply(), Text(QStringLiteral("AuthOk=1")), Text(QStringLiteral("DataOk=1 ") + QString(8000, QLatin1Char('x')))},
         {MyLapsDataSentText, MyLapsCompletedText}, 3, 0},
    };
    StoreMeeting();
    int n = 0;
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TFakeService Service(Path(QStringLiteral("endless%1").arg(++n)));
        const int Port = Service.Start(Case.Replies);
        ASSERT_GT(Port, 0);
        UseService(Port, true, Service);
        const QStringList Lines = Upload();
        EXPECT_EQ(Lines.mid(Lines.size() - 2), Case.End);
        EXPECT_EQ(Service.Requests().size(), Case.Requests);
        // Waits for the script to notice the closed connection. The size is checked first because
        // a timeout gives fewer counts, and the loop below would then pass without checking
        // anything.
        const QList<qint64> Sent = Service.Sent(Case.EndlessReplies);
        ASSERT_EQ(Sent.size(), Case.EndlessReplies);
        for (const qint64 Bytes : Sent)
            ExpectStreamStoppedAt(Bytes, MyLapsReplyBound);
    }
}

TEST_F(MyLapsUploadTest, AServerNotTrustedOrNotThereIsNeverPosted)
{
    StoreMeeting();
    TFakeService Service(Path(QStringLiteral("service")));
    const int Port = Service.Start({SessionReply(), Text(QStringLiteral("AuthOk=1")), Text(QStringLiteral("DataOk=1"))});
    ASSERT_GT(Port, 0);
    UseService(Port, false, Service);  // the system's store does not know the test's certificate
    // Skips the seven texts of building the document from two race files, so that only contacting
    // and the failure may remain.
    EXPECT_EQ(Upload().mid(7), QStringList({MyLapsContactingText, MyLapsConnectFailedText}));
    // The service is running, but the TLS handshake fails on the client's side before a request is
    // sent, so the script has nothing to record.
    EXPECT_TRUE(Service.Requests().empty());

    // Trusted, but reached under a name the certificate does not carry.
    ResultsServiceAddress = QStringLiteral("https://localhost:%1").arg(Port);
    // From here on the certificate is accepted as an authority, which leaves the host name as the
    // only reason to refuse.
    ResultsServiceCAFile = Service.CertFile();
    EXPECT_EQ(Upload().last(), MyLapsConnectFailedText);
    EXPECT_TRUE(Service.Requests().empty());

    // The CA file stays valid and only the port changes, so the failure comes from the refused
    // connection.
    UseService(ClosedPort(), true, Service);
    EXPECT_EQ(Upload().last(), MyLapsConnectFailedText);

    // Only HTTPS carries the account.
    ResultsServiceAddress = QStringLiteral("http://127.0.0.1:%1").arg(Port);
    EXPECT_EQ(Upload().last(), MyLapsConnectFailedText);
    EXPECT_TRUE(Service.Requests().empty());
}

TEST_F(MyLapsUploadTest, ACookieThatCouldReshapeTheAddressGoesEncodedIntoThePath)
{
    StoreMeeting();
    TFakeService Service(Path(QStringLiteral("service")));
    // The cookie value holds a space, "#", "?" and "/". Put into an address as they are, "#" would
    // start the fragment, "?" the query and "/" a new path segment, and the request would go to a
    // different page.
    const int Port = Service.Start({{200, {{QStringLiteral("Set-Cookie"), QStringLiteral("SID=a b#c?d/e; Path=/")}}, QString()},
                                    Text(QStringLiteral("AuthOk=1")), Text(QStringLiteral("DataOk=1"))});
    ASSERT_GT(Port, 0);
    UseService(Port, true, Service);
    EXPECT_EQ(Upload().last(), MyLapsCompletedText);
    const std::vector<QJsonObject> Requests = Service.Requests();
    ASSERT_EQ(Requests.size(), 3u);
    // The equals sign between name and value stays bare while the value is encoded, and "; Path=/"
    // is not part of the session text.
    EXPECT_EQ(Requests[1]["path"].toString(), QStringLiteral("/upload/thirdparty/signin.jsp;SID=a%20b%23c%3Fd%2Fe"));
    EXPECT_EQ(Requests[2]["path"].toString(), QStringLiteral("/upload/thirdparty/upload.jsp;SID=a%20b%23c%3Fd%2Fe"));
}

// ---- The window ----

TEST_F(MyLapsUploadTest, WindowStartsWithTheSettingsAndTheKeptPassword)
{
    ResultsServiceUsercode = QStringLiteral("ClubCode");
    {
        TMyLapsForm* Form = CreateForm(MyLapsForm, false, false, false);
        ASSERT_NE(Form, nullptr);
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("Upload Meeting to MyLaps"));
        EXPECT_EQ(Form->UsercodeEdit->text(), QStringLiteral("ClubCode"));
        // No password has been stored yet, so the field falls back to the default one.
        EXPECT_EQ(Form->PasswordEdit->text(), DefaultResultsServicePassword);
        EXPECT_EQ(Form->PasswordEdit->echoMode(), QLineEdit::Password);
        Form->RememberCheckBox->setChecked(true);
        Form->RememberCheckBox->Close();
        // The first form is gone before the second is created, so the tick found again below
        // cannot come from the widget and must have been kept outside it.
        delete Form;
    }
    // Stored between the two forms, because the password is read when a form is created. The kept
    // one then takes precedence over the default.
    StoreCredentials(InstallationCredentialSet, {{ResultsServicePasswordField, QStringLiteral("kept secret")}});
    TMyLapsForm* Form = CreateForm(MyLapsForm, false, false, false);
    EXPECT_EQ(Form->PasswordEdit->text(), QStringLiteral("kept secret"));
    EXPECT_TRUE(Form->RememberCheckBox->isChecked());  // kept while the program runs
    EXPECT_TRUE(MyLapsRememberLogon);
    delete Form;
    // A global that outlives the test, so it is set back for the tests that follow.
    MyLapsRememberLogon = false;
}

// Without an address the window says so before anything is tried, and Start Upload says where
// the address is typed.
TEST_F(MyLapsUploadTest, WithoutAnAddressTheWindowNamesTheSetting)
{
    StoreMeeting();
    ResultsServiceAddress.clear();
    TMyLapsForm* Form = CreateForm(MyLapsForm, false, false, false);
    ASSERT_NE(Form, nullptr);
    Form->ShowForm(false, false);
    // The label is right before the button is touched, so the user learns of the missing address
    // without trying an upload.
    EXPECT_EQ(Form->ServiceLabel->text(),
              QStringLiteral("No MyLaps service address set: type it in Settings.ini, section [ResultsService], key Address."));
    QTest::mouseClick(Form->UploadButton, Qt::LeftButton);
    ASSERT_GT(Form->ProgressListBox->count(), 0);
    // Earlier rows may hold texts about building the document, so only the last one is compared.
    EXPECT_EQ(Form->ProgressListBox->item(Form->ProgressListBox->count() - 1)->text(), MyLapsNoAddressText);
    delete Form;

    // The label takes its text when the form is created, hence a new form after the address has
    // changed.
    ResultsServiceAddress = QStringLiteral("results.example:443");
    Form = CreateForm(MyLapsForm, false, false, false);
    EXPECT_EQ(Form->ServiceLabel->text(), QStringLiteral("MyLaps service: results.example:443 (set in Settings.ini, section "
                                                         "[ResultsService], key Address)"));
    delete Form;
}

TEST_F(MyLapsUploadTest, WindowShowsEveryTextAndStaysOpenUntilTheExchangeEnds)
{
    TFakeService Service(Path(QStringLiteral("service")));
    // A close asked for while the texts come in is refused.
    std::vector<bool> OpenDuringUpload;
    TMyLapsForm* Form = UploadThroughTheWindow(Service, [&OpenDuringUpload](TMyLapsForm* Form) {
        QObject::connect(Form->ProgressListBox->model(), &QAbstractItemModel::rowsInserted, Form, [Form, &OpenDuringUpload] {
            // The seven texts for the two race files come first, so the eighth row is the start of
            // the exchange. The count passes 8 once, which is why exactly one value is expected
            // below. Another stored race would shift this number.
            if (Form->ProgressListBox->count() == 8) {  // "Contacting MyLaps..."
                // Called from inside the running upload. The form must stay visible, keep Cancel
                // disabled and go on reporting an upload.
                Form->close();
                OpenDuringUpload.push_back(Form->isVisible() && !Form->CancelButton->isEnabled() && Form->Uploading());
            }
        });
    });
    ASSERT_NE(Form, nullptr);

    QStringList Shown;
    for (int i = 0; i < Form->ProgressListBox->count(); ++i)
        Shown << Form->ProgressListBox->item(i)->text();
    EXPECT_EQ(Shown.first(), MyLapsCreatingText);
    EXPECT_EQ(Shown.mid(Shown.indexOf(MyLapsContactingText)),
              QStringList({MyLapsContactingText, MyLapsConnectedText, MyLapsLoggingInText, MyLapsAuthReceivedText,
                           MyLapsLoggedInText, MyLapsDataOkText, MyLapsDataSentText,
                           QStringLiteral("Your URL is https://results.example/42"), MyLapsCompletedText}));
    EXPECT_EQ(OpenDuringUpload, std::vector<bool>({true}));
    // The same two conditions must be reversed once the exchange is over, or the window could not
    // be closed any more.
    EXPECT_FALSE(Form->Uploading());
    EXPECT_TRUE(Form->CancelButton->isEnabled());
    const std::vector<QJsonObject> Requests = Service.Requests();
    ASSERT_EQ(Requests.size(), 3u);
    // The account typed into the window is posted, not the one from the settings, and its space is
    // encoded as %20.
    EXPECT_TRUE(Requests[1]["body"].toString().endsWith(QStringLiteral("&loginName=typed%20user&loginPass=typed%20pass")));
    delete Form;
}

// The upload's reply never ends: the window tells why the post failed and is free again.
TEST_F(MyLapsUploadTest, WindowTellsAnUploadReplyWithoutEnd)
{
    TFakeService Service(Path(QStringLiteral("service")));
    TMyLapsForm* Form = UploadThroughTheWindow(Service, [](TMyLapsForm*) {},
                                               {SessionReply(), Text(QStringLiteral("AuthOk=1")), {200, {}, QString(), QStringLiteral("body")}});
    ASSERT_NE(Form, nullptr);
    // The reason for the stop and the failure text are the last two rows. The count is checked
    // first, so that the index Count - 2 cannot be negative.
    const int Count = Form->ProgressListBox->count();
    ASSERT_GE(Count, 2);
    EXPECT_EQ(Form->ProgressListBox->item(Count - 2)->text(), TransferBoundText(MyLapsReplyBound));
    EXPECT_EQ(Form->ProgressListBox->item(Count - 1)->text(), MyLapsPostFailedText);
    EXPECT_FALSE(Form->Uploading());
    EXPECT_TRUE(Form->CancelButton->isEnabled());
    // All three posts were made: the third is the upload whose reply never ended, and nothing is
    // sent after it.
    EXPECT_EQ(Service.Requests().size(), 3u);
    delete Form;
}

TEST_F(MyLapsUploadTest, PictureOfTheWindowAfterAnUpload)
{
    // Runs only when this environment variable names a file; otherwise the test is skipped and not
    // failed.
    const QString GrabFile = qEnvironmentVariable("TARVEX_GRAB_MYLAPS");
    if (GrabFile.isEmpty())
        GTEST_SKIP() << "no picture asked for";
    TFakeService Service(Path(QStringLiteral("service")));
    TMyLapsForm* Form = UploadThroughTheWindow(Service, [](TMyLapsForm*) {});
    ASSERT_NE(Form, nullptr);
    // Keeps the event loop running for 300 ms, so that pending layout and painting are done before
    // the picture is taken.
    QTest::qWait(300);
    // Without a format argument Qt chooses the image type from the file name's ending, so a name
    // without a known ending makes the save fail.
    EXPECT_TRUE(Form->grab().save(GrabFile));
    delete Form;
}

} // namespace
