// "Profile all columns": one row per column, as DuckDB's SUMMARIZE shows a table.
import { distinctText, emptyText, grouped, meanText, profileValueText } from "./profileText";
import type { ProfileSummary } from "./viewTypes";

const HEADERS = ["Column", "Type", "Rows", "Empty", "Distinct", "Min", "Max", "Mean"];

export function ProfileAllTable({ columns }: { columns: readonly ProfileSummary[] }) {
  return (
    <div className="max-h-[60vh] overflow-auto rounded-md border border-border">
      <table data-testid="profile-all" className="w-full border-collapse text-xs tabular-nums">
        <thead className="sticky top-0 bg-surface text-left">
          <tr>
            {HEADERS.map((h) => (
              <th key={h} className="border-b border-border px-2 py-1.5 font-semibold text-foreground">
                {h}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {columns.map((c) => (
            <tr key={c.column} className="border-b border-border/60 hover:bg-hover/60">
              <td className="max-w-48 truncate px-2 py-1 font-medium text-foreground">{c.column}</td>
              <td className="px-2 py-1 text-muted-foreground">{c.type}</td>
              <td className="px-2 py-1 text-right">{grouped(c.count)}</td>
              <td className="px-2 py-1 text-right">{emptyText(c.empty, c.count)}</td>
              <td className="px-2 py-1 text-right">{distinctText(c.distinct, c.distinct_is_estimate)}</td>
              <td className="max-w-40 truncate px-2 py-1">{c.min === null ? "" : profileValueText(c.type, c.min)}</td>
              <td className="max-w-40 truncate px-2 py-1">{c.max === null ? "" : profileValueText(c.type, c.max)}</td>
              <td className="max-w-32 truncate px-2 py-1">{c.mean === null ? "" : meanText(c.mean)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
