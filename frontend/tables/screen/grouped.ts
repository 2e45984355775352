/** A count with thousands separators, as the table screen shows counts ("1,234,567"). */
export const grouped = (n: number) => n.toLocaleString("en-US");
