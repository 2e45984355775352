/** "12 rows × 3 columns", singular for one. */
export function tableSize(rowCount: number, columnCount: number): string {
  return `${rowCount} ${rowCount === 1 ? "row" : "rows"} × ${columnCount} ${columnCount === 1 ? "column" : "columns"}`;
}
