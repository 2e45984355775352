// A column's profile: type and counts on top, a small bar histogram, then the
// ten most frequent values with inline bars. Plain SVG and CSS, no chart library.
import { cellText } from "./cellFormat";
import { distinctText, emptyText, grouped, histogramBars, meanText, profileValueText } from "./profileText";
import type { ColumnProfile } from "./viewTypes";

const HISTOGRAM = { width: 280, height: 56 };

export function ColumnProfileView({ profile }: { profile: ColumnProfile }) {
  const shown = (value: string) => profileValueText(profile.type, value);
  const mostTop = profile.top.reduce((m, t) => Math.max(m, t.count), 0);
  const facts: [string, string][] = [
    ["Type", profile.type],
    ["Rows", grouped(profile.count)],
    ["Empty", emptyText(profile.empty, profile.count)],
    ["Distinct", distinctText(profile.distinct, profile.distinct_is_estimate)],
  ];
  if (profile.min !== null) facts.push(["Min", shown(profile.min)]);
  if (profile.max !== null) facts.push(["Max", shown(profile.max)]);
  if (profile.mean !== null) facts.push(["Mean", meanText(profile.mean)]);

  return (
    <div data-testid="column-profile" className="w-[300px] text-xs tabular-nums">
      <p className="truncate text-[13px] font-semibold text-foreground">{profile.column}</p>
      <dl className="mt-2 grid grid-cols-[auto_1fr] gap-x-3 gap-y-0.5">
        {facts.map(([label, value]) => (
          <div key={label} className="contents">
            <dt className="text-muted-foreground">{label}</dt>
            <dd className="truncate text-right font-medium text-foreground">{value}</dd>
          </div>
        ))}
      </dl>
      {profile.histogram && profile.histogram.length > 0 && (
        <figure className="mt-3">
          <svg role="img" aria-label={`Distribution of ${profile.column}`} width={HISTOGRAM.width} height={HISTOGRAM.height} className="block text-accent">
            {histogramBars(profile.histogram, HISTOGRAM.width, HISTOGRAM.height).map((bar) => (
              <rect key={bar.x} x={bar.x} y={HISTOGRAM.height - bar.height} width={bar.width} height={bar.height} fill="currentColor" opacity={0.75}>
                <title>{bar.label}</title>
              </rect>
            ))}
          </svg>
          <figcaption className="mt-0.5 flex justify-between text-[11px] text-muted-foreground">
            <span className="truncate">{shown(profile.histogram[0].from)}</span>
            <span className="truncate">{shown(profile.histogram[profile.histogram.length - 1].to)}</span>
          </figcaption>
        </figure>
      )}
      {profile.top.length > 0 && (
        <>
          <p className="mt-3 mb-1 font-semibold text-muted-foreground">Most frequent</p>
          <ul className="space-y-0.5">
            {profile.top.map((t, i) => (
              <li key={i} className="relative flex h-5 items-center gap-2 overflow-hidden rounded px-1">
                <span aria-hidden className="absolute inset-y-0 left-0 bg-accent/15" style={{ width: `${mostTop ? (t.count / mostTop) * 100 : 0}%` }} />
                <span className={`relative min-w-0 flex-1 truncate ${t.value === null ? "text-muted-foreground italic" : "text-foreground"}`}>{t.value === null ? cellText(null) : shown(t.value)}</span>
                <span className="relative text-muted-foreground">{grouped(t.count)}</span>
              </li>
            ))}
          </ul>
        </>
      )}
    </div>
  );
}
