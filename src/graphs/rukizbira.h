#pragma once
// The selection tree: accounts of classes 4 and 7, or all cost centres, with a tick per node.
// The confirmation writes the marks "1+" (chosen) and "1-" into KONTI.izbran or NALOGI.izbran
// and has the graphs window rebuild its current graph.
//
// Node keys: "R" + code for a root or upper group, "S" + code for a lower group, "D" + code as
// stored for a leaf. Pictures: 1 ticked, 2 not ticked.
#include "platform/vb/variant.h"

#include <QHash>
#include <QWidget>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace graphs {

class RUKizbira : public QWidget {
public:
    explicit RUKizbira(QWidget *parent = nullptr);
    ~RUKizbira() override;

    void polnikonte();
    void polniSTRM();
    void shranikonte();
    void shraniSTRM();
    // Gives every descendant of the node the node's picture.
    void oznaci_v_globino(QTreeWidgetItem *node);
    // True when a leaf below the node is ticked, False when none is, Empty without children.
    vb::Variant izbran(QTreeWidgetItem *node) const;

    void Potrditev_Click();
    void Preklic_Click();
    void TreeView1_NodeClick(QTreeWidgetItem *node);

    // The node of a key (nullptr when there is none), its key and picture.
    QTreeWidgetItem *node(const QString &key) const { return nodes_.value(key); }
    static QString keyOf(const QTreeWidgetItem *node);
    static int pictureOf(const QTreeWidgetItem *node);
    // Every node in the order it was added.
    const QList<QTreeWidgetItem *> &nodesInOrder() const { return order_; }
    QString tipSeznama() const { return tipSeznama_; }

    QTreeWidget *TreeView1 = nullptr;
    QPushButton *Potrditev = nullptr;
    QPushButton *Preklic = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void clearTree();
    // Adds a node under the first of `parents` that exists (at the top when none does); a key
    // that is already there keeps its node.
    QTreeWidgetItem *add(const QString &key, std::initializer_list<QString> parents, const QString &text, int picture);
    void setPicture(QTreeWidgetItem *node, int picture);
    void finish();
    void save(const QString &table, const QString &index);

    QString tipSeznama_;
    QHash<QString, QTreeWidgetItem *> nodes_;
    QList<QTreeWidgetItem *> order_;
};

} // namespace graphs
