/*
 * Turns the played sets and the simulated week into data files, a gnuplot script and a markdown
 * summary, then has gnuplot draw the plots. The summary's figures are computed here, while the
 * distributions are binned by gnuplot from the data files. The script finds its data by file name
 * and column number, so the writers of the data and PlotScript have to change together. Both the
 * script and the summary index the sets by position, so the input needs at least two.
 */
#include "tools/balance/report.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "tools/balance/statistics.h"

// Handed to posix_spawnp so that gnuplot inherits this process's environment.
extern char** environ;

namespace balance {

namespace {

// Keeps the order of the rounds. The getter returns double, so integer fields can go through
// Quantile and Mean as well.
std::vector<double> Column(const RoundSet& set, double (*get)(const RoundResult&)) {
  std::vector<double> out;
  out.reserve(set.rounds.size());
  for (const RoundResult& r : set.rounds)
    out.push_back(get(r));
  return out;
}

double Seconds(const RoundResult& r) {
  return r.seconds;
}
double Score(const RoundResult& r) {
  return r.score;
}
double Paid(const RoundResult& r) {
  return r.continuesPaid;
}
double Cost(const RoundResult& r) {
  return r.continueCost;
}

double TotalMinutes(const RoundSet& set) {
  double s = 0;
  for (const RoundResult& r : set.rounds)
    s += r.seconds;
  return s / 60;
}

// Divides the set's total by its total time, so long rounds weigh more than short ones. Two coins
// in 30 s and ten in 90 s give 12 / 2 = 6 per minute, where averaging the two rates would give
// about 5.3. A set without play time gives 0 instead of a division by zero.
template <typename F>
double PerMinute(const RoundSet& set, F get) {
  double n = 0;
  for (const RoundResult& r : set.rounds)
    n += get(r);
  const double minutes = TotalMinutes(set);
  return minutes > 0 ? n / minutes : 0;
}

// Fixed notation avoids the exponent form a stream may choose for large or tiny values. Text
// longer than the buffer is cut, not written past its end.
std::string Fixed(double v, int digits = 1) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", digits, v);
  return buffer;
}

// Replaces an existing file. The stream is closed before it is tested because buffered text may
// only fail to reach the disk at that point; a failed open leaves the stream failed too, so the
// one test covers opening, writing and closing.
bool WriteFile(const std::filesystem::path& path, const std::string& text, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

// The plots address these columns by number: 1 seconds, 2 score, 3 coins, 4 tokens, 5 paid
// continues, 7 cost. A new column belongs at the end, or those numbers shift. gnuplot skips the
// heading because it starts with #.
std::string RoundsData(const RoundSet& set) {
  std::ostringstream out;
  out << "# seconds score coins tokens continues_paid continues_ad continue_cost stopped\n";
  for (const RoundResult& r : set.rounds) {
    out << Fixed(r.seconds, 2) << ' ' << r.score << ' ' << r.coins << ' ' << r.tokens << ' '
        << r.continuesPaid << ' ' << r.continuesByAd << ' ' << r.continueCost << ' ' << (r.stopped ? 1 : 0)
        << '\n';
  }
  return out.str();
}

// gnuplot, run in the report's folder on the script written there (no shell in between).
bool RunGnuplot(const std::filesystem::path& folder, const std::string& script, std::string& error) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Changes the directory in the child only, so relative paths in this process keep their meaning.
  // The script is therefore passed as a bare name, and the relative data and PNG names inside it
  // resolve in the report's folder.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // argv takes pointers to non-const char, so the words need writable storage that lives until the
  // spawn.
  std::string program = "gnuplot";
  std::string file = script;
  char* argv[] = {program.data(), file.data(), nullptr};
  pid_t pid = 0;
  // Searches PATH for the program. The result is an error number, with 0 for success; errno is not
  // the place to look.
  const int spawned = posix_spawnp(&pid, "gnuplot", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    error = "cannot run gnuplot (scripts/setup installs it)";
    return false;
  }
  int status = 0;
  // Waits for the child to end, so the plots are finished when this returns and no zombie process
  // is left.
  waitpid(pid, &status, 0);
  // The exit status means something only after a normal exit, so that is tested first; a gnuplot
  // killed by a signal also counts as a failure.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "gnuplot failed on " + (folder / script).string();
    return false;
  }
  return true;
}

// gnuplot settings last until they are changed, so each section undoes the ranges and modes that
// would spoil the next. The last section leaves its y range, rotated labels and margin in place; a
// plot added after it would inherit them.
std::string PlotScript(const ReportInput& input) {
  const RoundSet& declining = input.sets[0];
  std::ostringstream gp;
  // `bin` returns the middle of a bin: bin(37, 10) is 10 * 3 + 5 = 35. For a width of 1, gnuplot's
  // integer division makes the half 0, so 5.3 lands on 5.
  gp << "# Draws the balance report's plots from its data files (gnuplot plots.gp).\n"
     << "set terminal pngcairo size 900,540 font 'Sans,11'\n"
     << "set grid\nset key top right\nset style fill solid 0.5 border -1\n"
     << "bin(x, w) = w * floor(x / w) + w / 2\n\n";
  // Round lengths and scores: the share of rounds per bin, one line per set; values past the end
  // are counted in the last bin.
  auto distribution = [&](const char* file, const char* title, const char* xlabel, int column, int end,
                          int bin) {
    gp << "set output '" << file << "'\nset title '" << title << "'\nset xlabel '" << xlabel
       << "'\nset ylabel 'share of rounds'\nset xrange [0:" << end << "]\nplot ";
    // The middle of the last bin. With an end of 600 and bins of 10 it is 595, so a round of 700 s
    // is counted at 595; unclamped, it would fall outside the x range and vanish from the plot.
    const int last = end - bin / 2;
    for (size_t i = 0; i < input.sets.size(); ++i) {
      const RoundSet& set = input.sets[i];
      // Each round weighs one over the size of its set and `smooth freq` adds up the weights in a
      // bin, so sets of 1500 and 300 rounds share one scale. The 1.0 forces real division, since
      // 1/1500 in integers is 0 in gnuplot.
      gp << (i ? ", \\\n     " : "") << "'rounds_" << set.name << ".dat' using (bin(($" << column << " > "
         << last << " ? " << last << " : $" << column << "), " << bin << ")):(1.0/" << set.rounds.size()
         << ") smooth freq with steps lw 2 title '" << set.title << "'";
    }
    gp << "\nunset xrange\n\n";
  };
  distribution("round_lengths.png",
               "Round lengths (seconds of play, 10 s bins; longer than 600 s counted at 600)", "seconds", 1,
               600, 10);
  distribution("scores.png", "Scores (bins of 20; above 1200 counted at 1200)", "score", 2, 1200, 20);
  // Earnings per minute of play, per round.
  gp << "set output 'earnings_per_minute.png'\n"
     << "set title 'Coins and tokens collected per minute of play (" << declining.title << ")'\n"
     << "set xlabel 'per minute'\nset ylabel 'share of rounds'\nset xrange [0:15]\n"
     << "plot 'rounds_" << declining.name << ".dat' using (bin($3 * 60 / ($1 > 1 ? $1 : 1), 1)):(1.0/"
     << declining.rounds.size() << ") smooth freq with boxes title 'coins (become Exp)', \\\n"
     << "     'rounds_" << declining.name << ".dat' using (bin($4 * 60 / ($1 > 1 ? $1 : 1), 1)):(1.0/"
     << declining.rounds.size() << ") smooth freq with boxes title 'tokens (become backend coins)'\n"
     << "unset xrange\n\n";
  // Continues bought per round and what they cost, for every set that continues.
  gp << "set output 'continues.png'\nset multiplot layout 1,2 title 'Paid continues per round (wallet "
     << input.wallet << " coins; each player pays up to its own price: 1, 2, 4 ... 128)'\n"
     << "set title 'continues bought'\nset xlabel 'paid continues'\nset ylabel 'share of rounds'\n"
     << "set boxwidth 0.35\nset xrange [-0.5:8.5]\nset key top left\n";
  // The two panels need separate plot commands, so one pass over the sets collects the lines for
  // both.
  std::ostringstream bought, cost;
  // Moves the sets' boxes apart: for two sets, a count of 2 is drawn at 1.8 and 2.2, and boxes
  // 0.35 wide do not touch. A third set would be drawn at 2.6, closer to the next count.
  double shift = -0.2;
  for (const RoundSet& set : input.sets) {
    if (set.name.find("continue") == std::string::npos) continue;
    // Has to be worked out before `bought` grows, because an empty `bought` marks the first set.
    // The cost panel uses the same separator.
    const char* sep = bought.str().empty() ? "plot " : ", \\\n     ";
    bought << sep << "'rounds_" << set.name << ".dat' using ($5 + " << shift << "):(1.0/" << set.rounds.size()
           << ") smooth freq with boxes title '" << set.title << "'";
    // A logarithmic axis has no place for 0, so rounds that paid nothing are drawn at 0.8, just
    // left of the price of 1.
    cost << sep << "'rounds_" << set.name << ".dat' using ($7 > 0 ? $7 : 0.8):(1.0/" << set.rounds.size()
         << ") smooth freq with linespoints lw 2 pt 7 title '" << set.title << "'";
    shift += 0.4;
  }
  gp << bought.str() << "\n"
     << "set title 'their cost'\nset xlabel 'backend coins paid in the round (0 at 0.8)'\nset logscale x 2\n"
     << "set xrange [0.7:300]\n"
     << cost.str()
     << "\nunset logscale x\nunset xrange\nunset multiplot\nset boxwidth\nset key top right\n\n";
  // The week.
  gp << "set output 'economy_week.png'\nset multiplot layout 1,2 title 'A player over a week ("
     << input.rules.minutesPerDay << " minutes of play a day)'\n"
     << "set key top left\nset xlabel 'day'\nset xrange [0:" << input.rules.days << "]\n"
     << "set title 'Exp (from coins)'\nset ylabel 'Exp'\n";
  std::ostringstream expLines, coinLines;
  // Each price becomes a dashed horizontal line in its currency's panel; a currency other than
  // "Exp" goes to the coins panel. The entries begin with a comma because the balance curve is
  // plotted first.
  for (const Price& p : input.prices) {
    std::ostringstream& lines = p.currency == "Exp" ? expLines : coinLines;
    lines << ", \\\n     " << p.amount << " with lines dt 2 title '" << p.what << " " << p.amount << "'";
  }
  gp << "plot 'economy.dat' using 1:2 with lines lw 2 title 'Exp earned'" << expLines.str() << "\n"
     << "set title 'backend coins (from tokens)'\nset ylabel 'coins'\n"
     << "plot 'economy.dat' using 1:3 with lines lw 2 title 'coins'" << coinLines.str() << "\n"
     << "unset multiplot\nunset xrange\nset key top right\n\n";
  // Days until each price is covered.
  gp << "set output 'affordable.png'\nset title 'Day on which the savings first cover each price (0: not "
        "within "
     << input.rules.days << " days)'\n"
     << "set xlabel ''\nset ylabel 'day'\nset boxwidth 0.6\nset yrange [0:" << input.rules.days + 1 << "]\n"
     << "set xtics rotate by -30\nset bmargin 7\n"
     << "plot 'prices.dat' using 0:4:xtic(1) with boxes notitle\n";
  return gp.str();
}

std::string Summary(const ReportInput& input) {
  std::ostringstream md;
  md << "# Balance report\n\n"
     << "Rounds played headless with the `human` autoplay player on the game's own round and settings "
        "assets. "
     << "Made with:\n\n    " << input.command << "\n\n"
     << "Round tuning read: `" << input.tuning << "`\n\n";
  md << "## Rounds\n\n"
     << "| set | rounds | median s | 5 % s | 95 % s | longest s | median score | coins/min | tokens/min |\n"
     << "|---|---|---|---|---|---|---|---|---|\n";
  for (const RoundSet& set : input.sets) {
    // Quantile sorts its own copy, so this column can be used for all four quantiles; the one at 1
    // is the longest round.
    const std::vector<double> s = Column(set, Seconds);
    md << "| " << set.title << " | " << set.rounds.size() << " | " << Fixed(Quantile(s, 0.5)) << " | "
       << Fixed(Quantile(s, 0.05)) << " | " << Fixed(Quantile(s, 0.95)) << " | " << Fixed(Quantile(s, 1))
       << " | " << Fixed(Quantile(Column(set, Score), 0.5), 0) << " | "
       << Fixed(PerMinute(set, [](const RoundResult& r) { return r.coins; })) << " | "
       << Fixed(PerMinute(set, [](const RoundResult& r) { return r.tokens; })) << " |\n";
  }
  const RoundSet& continuing = input.sets[1];
  int stopped = 0, ads = 0;
  for (const RoundResult& r : continuing.rounds) {
    stopped += r.stopped ? 1 : 0;
    ads += r.continuesByAd;
  }
  md << "\n## Continues (" << continuing.title << ", a wallet of " << input.wallet
     << " backend coins per round; each player pays up to its own highest price, 1, 2, 4 ... 128, then "
        "watches the one ad)\n\n"
     << "- paid continues per round: mean " << Fixed(Mean(Column(continuing, Paid)), 2) << ", 95 % "
     << Fixed(Quantile(Column(continuing, Paid), 0.95), 0) << ", most "
     << Fixed(Quantile(Column(continuing, Paid), 1), 0) << "\n- coins paid per round: mean "
     << Fixed(Mean(Column(continuing, Cost)), 1) << ", 95 % "
     << Fixed(Quantile(Column(continuing, Cost), 0.95), 0) << "\n- continues by ad: " << ads << " in "
     << continuing.rounds.size() << " rounds\n- rounds still running after the cap: " << stopped << "\n";
  md << "\n## A week of play\n\n"
     << input.rules.minutesPerDay << " minutes a day, " << input.rules.maxEnergy
     << " energy, one point back every " << input.rules.restoreSeconds << " s, " << input.rules.tokensPerDay
     << " collectable tokens a day, " << input.rules.startCoins
     << " backend coins at the start; everything earned is saved. Rounds per day:";
  for (int n : input.economy.roundsPerDay)
    md << ' ' << n;
  // Samples are running totals, so the last one holds the balances at the end of the week. There
  // has to be at least one.
  const EconomySample& last = input.economy.samples.back();
  md << ". After " << input.rules.days << " days: " << last.exp << " Exp, " << last.coins
     << " backend coins.\n\n"
     << "| price | amount | affordable on day |\n|---|---|---|\n";
  for (size_t i = 0; i < input.prices.size(); ++i) {
    // affordableOnDay runs parallel to prices. Its 0 means never, so it is printed as "not in 7
    // days" for a week of 7 and not as a day number.
    const int day = input.economy.affordableOnDay[i];
    md << "| " << input.prices[i].what << " | " << input.prices[i].amount << ' ' << input.prices[i].currency
       << " | "
       << (day ? std::to_string(day) : std::string("not in ") + std::to_string(input.rules.days) + " days")
       << " |\n";
  }
  md << "\n## Plots\n\n"
     << "![round lengths](round_lengths.png)\n![scores](scores.png)\n"
     << "![earnings per minute](earnings_per_minute.png)\n![continues](continues.png)\n"
     << "![economy over a week](economy_week.png)\n![days until affordable](affordable.png)\n\n"
     << "Played in " << Fixed(input.wallSeconds, 0) << " s of wall-clock time.\n";
  return md.str();
}

}  // namespace

// Stops at the first failure and leaves the files written so far. gnuplot comes last because it
// reads the others, so the data and the summary are already there if it is missing or fails.
bool WriteReport(const std::filesystem::path& folder, const ReportInput& input, std::string& error) {
  std::error_code ec;
  // A folder that already exists is no error here, so a report can be written over an earlier one.
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    error = "cannot make " + folder.string() + ": " + ec.message();
    return false;
  }
  for (const RoundSet& set : input.sets) {
    if (!WriteFile(folder / ("rounds_" + set.name + ".dat"), RoundsData(set), error)) return false;
  }
  std::ostringstream economy, prices;
  economy << "# day exp coins\n";
  // Four decimals of a day are steps of about 9 s, fine enough to keep rounds played shortly after
  // each other apart on the time axis.
  for (const EconomySample& s : input.economy.samples)
    economy << Fixed(s.day, 4) << ' ' << s.exp << ' ' << s.coins << '\n';
  prices << "# what currency amount affordable_on_day\n";
  for (size_t i = 0; i < input.prices.size(); ++i) {
    // The quotes make the label one column despite its spaces. A line such as "Booster (200 Exp)"
    // Exp 200 3 has the label in column 1 and the day in column 4, where the script looks for
    // them.
    prices << '"' << input.prices[i].what << " (" << input.prices[i].amount << ' ' << input.prices[i].currency
           << ")\" " << input.prices[i].currency << ' ' << input.prices[i].amount << ' '
           << input.economy.affordableOnDay[i] << '\n';
  }
  if (!WriteFile(folder / "economy.dat", economy.str(), error)) return false;
  if (!WriteFile(folder / "prices.dat", prices.str(), error)) return false;
  if (!WriteFile(folder / "plots.gp", PlotScript(input), error)) return false;
  if (!WriteFile(folder / "README.md", Summary(input), error)) return false;
  return RunGnuplot(folder, "plots.gp", error);
}

}  // namespace balance
