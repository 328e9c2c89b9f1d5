#pragma once
// A table of texts addressed by column and row like the kit's grids (row 0 the heading): what
// a routine that fills a table needs of it, so the same routine fills a grid on a window or a
// plain table that a test reads. TtvGridTextCells is the grid's own.

#include <QString>
#include <QStringList>

class TtvStringGrid;

class TtvTextCells {
public:
    virtual ~TtvTextCells() = default;
    virtual int RowCount() const = 0;
    virtual void SetRowCount(int Rows) = 0;
    virtual int ColCount() const = 0;
    virtual int FixedRows() const = 0;
    virtual QString Cells(int Col, int Row) const = 0;
    virtual void SetCells(int Col, int Row, const QString& Text) = 0;
    // A whole row's texts; a short list clears the columns it lacks.
    virtual QStringList Rows(int Row) const = 0;
    virtual void SetRows(int Row, const QStringList& Texts) = 0;
    // A table that grows by a line at a time: once it holds more than MaximumRows rows its
    // first row goes (0 keeps every row), and its last row is shown.
    virtual void ScrollIntoView(int MaximumRows) = 0;
    // The last rows shown below the headings, when they do not all fit.
    virtual void ShowLastRows() = 0;
    // Drawn again (its colours follow state outside its texts).
    virtual void Redraw() = 0;
};

// The texts of a kit grid.
class TtvGridTextCells final : public TtvTextCells {
public:
    explicit TtvGridTextCells(TtvStringGrid& Grid) : FGrid(Grid) {}
    int RowCount() const override;
    void SetRowCount(int Rows) override;
    int ColCount() const override;
    int FixedRows() const override;
    QString Cells(int Col, int Row) const override;
    void SetCells(int Col, int Row, const QString& Text) override;
    QStringList Rows(int Row) const override;
    void SetRows(int Row, const QStringList& Texts) override;
    void ScrollIntoView(int MaximumRows) override;
    void ShowLastRows() override;
    void Redraw() override;

private:
    TtvStringGrid& FGrid;
};
