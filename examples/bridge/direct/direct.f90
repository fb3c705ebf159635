! A direct-access file written out of record order and read back in order.
program direct
  implicit none
  integer :: rec, value
  character(len=6) :: label

  open(9, file='records.dat', access='DIRECT', form='FORMATTED', recl=12, status='REPLACE')
  write(9, '(I4, A6)', rec=3) 30, 'third'
  write(9, '(I4, A6)', rec=1) 10, 'first'
  write(9, '(I4, A6)', rec=2) 20, 'second'
  do rec = 1, 3
    read(9, '(I4, A6)', rec=rec) value, label
    write(*, *) rec, value, ' ', label
  end do
  close(9)
end program direct
