// A plain grid for the small tables a chat produces: sticky header, row
// numbers, truncated cells with the full value as tooltip, italic nulls.
// The tables workspace's virtualised grid replaces it once that is in place.
import type { Cell } from "../../store/types";

export function SimpleTableGrid({ columns, rows }: { columns: readonly string[]; rows: readonly (readonly Cell[])[] }) {
  if (rows.length === 0) return <p className="p-4 text-center text-[13px] text-muted-foreground">No data available</p>;
  return (
    <div className="min-h-0 flex-1 overflow-auto" data-testid="table-grid">
      <table className="border-separate border-spacing-0 text-[13px] tabular-nums">
        <thead className="sticky top-0 z-10 bg-surface">
          <tr>
            <th className="sticky left-0 z-20 w-12 border-r border-b border-border bg-surface px-2 py-1.5 text-right text-xs font-medium text-muted-foreground">#</th>
            {columns.map((c, i) => (
              <th key={i} className="max-w-[300px] min-w-[150px] truncate border-r border-b border-border px-2 py-1.5 text-left text-xs font-semibold text-foreground" title={c}>
                {c}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.map((row, r) => (
            <tr key={r} className="hover:bg-hover">
              <td className="sticky left-0 border-r border-b border-border bg-background px-2 py-1 text-right text-xs text-muted-foreground">{r + 1}</td>
              {columns.map((_, c) => {
                const value = row[c];
                const isNumber = typeof value === "number";
                return (
                  <td
                    key={c}
                    className={`max-w-[300px] min-w-[150px] truncate border-r border-b border-border px-2 py-1 ${isNumber ? "text-right" : "text-left"}`}
                    title={value === null || value === undefined ? "null" : String(value)}
                  >
                    {value === null || value === undefined ? <span className="text-muted-foreground italic">null</span> : String(value)}
                  </td>
                );
              })}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
