// The benchmarks' goals, read from bench/goals.tsv (the one place where they are set), and the
// row a benchmark prints for each figure: "@row ID FIGURE" for bench.sh's table, then a readable line
// with the goal and whether the figure meets it.
#pragma once

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace cv3::bench {

struct Goal {
    std::string op;  // ">=" or "<="
    double goal = 0;
    std::string what;
    bool MetBy(double figure) const { return op == "<=" ? figure <= goal : figure >= goal; }
};

inline std::optional<Goal> FindGoal(const std::string& id) {
    std::ifstream in(CV3_SOURCE_DIR "/bench/goals.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name;
        Goal goal;
        std::getline(fields, name, '\t');
        if (name != id) continue;
        std::getline(fields, goal.op, '\t');
        fields >> goal.goal;
        fields.ignore(1);
        std::getline(fields, goal.what);
        return goal;
    }
    return std::nullopt;
}

// Prints the row of a figure that has a goal.
inline void ReportRow(const std::string& id, double figure) {
    std::printf("@row %s %.4f\n", id.c_str(), figure);
    if (const auto goal = FindGoal(id))
        std::printf("%s: %.2f (goal %s %.2f: %s)\n", goal->what.c_str(), figure, goal->op.c_str(), goal->goal,
                    goal->MetBy(figure) ? "met" : "not met");
    else
        std::printf("%s: %.2f (no goal in bench/goals.tsv)\n", id.c_str(), figure);
}

}  // namespace cv3::bench
