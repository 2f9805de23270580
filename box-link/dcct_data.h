#pragma once

#include <QByteArrayList>
#include <QDate>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVector>

// Everything Dravix knows about one SENTREL box. A plain value: the box's
// worker thread owns one and hands copies to the windows through queued
// signals (Qt's implicit sharing keeps a copy per signal cheap).
//
// Text fields hold the box's replies as received; the windows convert them
// when they show or edit them.
class Dcct_data
{
public:
    Dcct_data();

    // Puts every field back to its default (as after construction).
    void reset();

    // Marker in `sd_sizes` for a listed file whose size query failed; the
    // entry keeps its place so every size stays paired with its file.
    static constexpr double sd_size_unknown = -1.0;

    // Latest values
    QString adc_reading;
    double current;
    double head_t;
    double ext_t;
    double adc_t;

    // Identity and settings read back from the box
    QString name;
    QString freq;
    QString ts;
    QString box_sn;
    QString box_des;
    QString dcct_sn;
    QString dcct_des;
    QString dcct_model;
    QString alarm_ulim;
    QString alarm_llim;
    QString ip;
    QString mask;
    QString gate;
    QString mac;
    QString ip_new;
    QString mask_new;
    QString gate_new;
    QString mac_new;
    QString fw_version;
    QDate date;
    QTime time;
    QString gain_pos;
    QString gain_neg;
    QString offset;

    // Status flags (status word, error word, stream flags)
    bool alarm_active;
    bool alarm_enabled;
    bool alarm_over;
    bool acquiring;
    bool printing;
    bool save_sd;
    bool trigger_in;
    bool trigger_out;
    bool password_set;
    bool sd_mounted;
    bool mode_dlog;
    int line_layout; // streamed temperatures: bit 2 head, bit 1 external, bit 0 ADC
    bool cal_on;
    bool error;
    bool err_sd_mount;
    bool err_sd;
    bool err_sd_full;
    bool err_head_fault;
    bool err_head_match;
    bool err_buffer_overflow;
    bool ready;
    QString pturns;
    // The box streams, but no sample line has come for longer than the
    // worker waits for one; meanwhile the worker polls the box's status.
    bool stream_quiet;

    // SD card
    QString sd_state;
    QStringList sd_files;  // one file name per entry
    QByteArrayList file_lines; // last file read, as bytes; each entry keeps its own line
                               // break, so writing them one after another gives the file back
    QList<double> sd_sizes; // one per entry of sd_files, sd_size_unknown when not known

    // Sample double buffer: the half named by buf_select is filling, the
    // other one is the complete block a receiver of data_updated reads. In a
    // block a temperature series is empty or holds one entry per sample,
    // NaN where that sample's line did not carry the temperature.
    QVector<double> current_a, head_t_a, ext_t_a, time_a, adc_t_a;
    QVector<double> current_b, head_t_b, ext_t_b, time_b, adc_t_b;
    bool buf_select; // false: half A is filling, true: half B
    // The acquisition run the samples belong to: counted up each time the
    // worker learns the box started acquiring, and when the box's sample
    // counter goes back (it started again). A block never holds samples of
    // two runs. 0 before the first run of a connection.
    int run;

    // True when the last SD file read (the one file_read carries) brought a
    // body closed by its "ACK"; false means file_lines must not be offered
    // as the file. file_read_result says more.
    bool file_read_ok;
    enum FileReadResult {
        FileWhole = 0,       // exactly the size the box gave for it, then its "ACK"
        FileSizeUnknown = 1, // read up to a line "ACK", the file's size not known: it may end early
        FileRefused = 2,     // the box answered "NAK"
        FileCut = 3,         // no whole reply came (no closing "ACK" in time, not sent, or stopped)
        FileLonger = 4,      // more bytes came than the size the box gave
        FileTooLarge = 5,    // larger than the viewer reads
    };
    int file_read_result;

    // The query codes whose latest run on this connection gave a value the
    // record holds now. A query that fails (no reply, "NAK", a reply it
    // cannot decode) takes its code out and leaves its field as it was, so a
    // field holds the box's value only while its code is here; a default or
    // an older value is not the box's.
    QSet<int> read_codes;
    bool wasRead(int code) const { return read_codes.contains(code); }
    // The status flags are the box's: its status word was read on this
    // connection, or lines streaming in carry them.
    bool statusKnown() const { return wasRead(80) || (acquiring && printing); }
    // Status reads in a row that failed since the last one that succeeded.
    int status_failures;
    // The answer (Command::Result: 0 none, 1 "ACK", 2 "NAK", 3 a value) to
    // the latest run of each set or action code whose reply no field holds,
    // and of "acq:OFF" (code 3). The worker takes a code's entry out when it
    // takes the code from the queue; a status report comes only once the
    // queue has run empty, so a window that queued a code finds that
    // command's own answer in the report after it.
    QHash<int, int> set_results;
    // How many times each code has been taken from the queue on this
    // connection: a window that notes the count when it queues a code knows
    // which report is the first that can hold that command's answer.
    QHash<int, int> runs;
};

Q_DECLARE_METATYPE(Dcct_data)

// Registers Dcct_data under its own name for queued signal connections.
// Safe to call any number of times from any thread.
void registerDcctDataMetaType();
