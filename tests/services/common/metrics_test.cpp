// The instruments count exactly from many threads at once, and a set reads into the text format
// with the names, labels, buckets and sums it was given.
#include "services/common/metrics/metric_set.h"

#include <gtest/gtest.h>
#include <prometheus/text_serializer.h>

#include <thread>
#include <vector>

namespace {

using services::metrics::MetricSet;

// Collects the set's present readings and renders them in the Prometheus text format, so the tests
// can search for the lines a scraper would get.
std::string Text(const MetricSet& set) {
  return prometheus::TextSerializer().Serialize(set.Collect());
}

// The threads share one counter without any lock of the test's own. The total is read after the
// joins, when every Add has finished, and must be exactly 24 * 10000 * 3 = 720000.
TEST(MetricsTest, ACounterAddedToFromManyThreadsLosesNothing) {
  MetricSet set;
  auto& counter = set.AddCounter("things_total", "Things");
  std::vector<std::thread> threads;
  for (int t = 0; t < 24; ++t) {
    threads.emplace_back([&counter] {
      for (int i = 0; i < 10000; ++i)
        counter.Add(3);
    });
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(counter.Total(), 24u * 10000u * 3u);
}

// A bucket's bound belongs to it, and each bucket includes those below. With bounds 0.01, 0.1 and
// 1, the values 0.005 and 0.01 give 2, 0.05 makes it 3, 0.5 makes it 4, and 2.0 and 7.0 reach only
// the final unbounded bucket, 6.
TEST(MetricsTest, AHistogramCountsIntoCumulativeBucketsAndSumsInItsUnit) {
  MetricSet set;
  auto& histogram = set.AddHistogram("wait_seconds", "Waits", {{"kind", "a"}}, {0.01, 0.1, 1});
  for (const double value : {0.005, 0.01, 0.05, 0.5, 2.0, 7.0})
    histogram.Observe(value);
  const auto reading = histogram.Read();
  EXPECT_EQ(reading.cumulative, (std::vector<std::uint64_t>{2, 3, 4, 6}));
  EXPECT_EQ(reading.count, 6u);
  // The sum is in seconds, as observed, and compared with a tolerance because it is floating
  // point.
  EXPECT_NEAR(reading.sum, 9.565, 1e-6);
  const std::string text = Text(set);
  EXPECT_NE(text.find(R"(wait_seconds_bucket{kind="a",le="0.1"} 3)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"(wait_seconds_bucket{kind="a",le="+Inf"} 6)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"(wait_seconds_count{kind="a"} 6)"), std::string::npos) << text;
}

TEST(MetricsTest, TheSameNameAndLabelsGiveTheSameInstrumentAndFamiliesGroupTheirSeries) {
  MetricSet set;
  auto& a = set.AddCounter("answers_total", "Answers", {{"status", "200"}});
  auto& b = set.AddCounter("answers_total", "Answers", {{"status", "404"}});
  // Asking again with the same name and labels returns the existing counter, so separate callers
  // can add to one series.
  EXPECT_EQ(&a, &set.AddCounter("answers_total", "Answers", {{"status", "200"}}));
  EXPECT_NE(&a, &b);
  a.Add(2);
  b.Add();
  // This gauge has no stored value: the function supplies the number for the reading.
  set.AddGaugeReading("queue_depth", "Queued", {}, [] { return 7.0; });
  const std::string text = Text(set);
  EXPECT_NE(text.find("# TYPE answers_total counter"), std::string::npos) << text;
  EXPECT_EQ(text.find("# TYPE answers_total"), text.rfind("# TYPE answers_total"));  // one family
  EXPECT_NE(text.find(R"(answers_total{status="200"} 2)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"(answers_total{status="404"} 1)"), std::string::npos) << text;
  EXPECT_NE(text.find("queue_depth 7"), std::string::npos) << text;
  // A name belongs to one kind of instrument; asking for a gauge under a counter's name throws.
  EXPECT_THROW(set.AddGauge("answers_total", "Answers"), std::logic_error);
}

}  // namespace
